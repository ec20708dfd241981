/*
 * Checks how a game's version is taken from the bytes of a Windows executable and then judged
 * against a supported pattern. The parse tests build their input in memory with executableBytes,
 * varying the defaults of a version block, and the read test puts the same kind of bytes on disk.
 * Splitting a pattern and reaching a verdict are tested without files, on strings and version
 * parts. An empty optional stands for no version found, no valid pattern or a side that is not
 * known, so the tables compare optionals directly.
 */
#include "engine/compat/GameVersion.h"

#include "VersionResourceBytes.h"
#include "engine/compat/CompatibilityResult.h"
#include "kit/MemoryLimit.h"
#include "kit/TemporaryDirectory.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>

namespace hn {
namespace {

using test::executableBytes;
using test::VersionBlock;
using Parts = std::vector<quint16>;

struct ParseCase {
    const char* name;
    QByteArray bytes;
    // Empty when parse must find no version in the bytes.
    std::optional<Parts> expected;
};

VersionBlock with(void (*change)(VersionBlock&)) {
    VersionBlock block;
    change(block);
    return block;
}

// The default block starts at byte 64 and is 92 bytes long: 6 of header, 32 of key, 2 of alignment
// and 52 of fixed information. It therefore ends at byte 156, which is why 64 + 92 bytes are just
// enough and 64 + 91 are not. Lengths of 91 and 51 are each one below what the block needs. At
// offset 65 the key ends at 103 and the fixed information still starts at 104, since the builder
// aligns from the start of the buffer.
TEST(GameVersionParse, FindsTheProductVersionOnlyInSoundBlocks) {
    const Parts version{1, 50, 3, 7};
    const ParseCase cases[] = {
        {"empty", QByteArray(), std::nullopt},
        {"sixtyFourBytes", executableBytes(64, {}), std::nullopt},
        {"productNotFileVersion", executableBytes(512, {VersionBlock{}}), version},
        {"noMzHeader", executableBytes(512, {VersionBlock{}}, false), std::nullopt},
        {"noBlock", executableBytes(512, {}), std::nullopt},
        {"twoThatAgree",
         executableBytes(512, {VersionBlock{}, with([](VersionBlock& b) { b.offset = 300; })}),
         version},
        {"twoThatDisagree", executableBytes(512, {VersionBlock{}, with([](VersionBlock& b) {
                                                      // The first block fills bytes 64 to 155, so one at
                                                      // 300 leaves it whole and the two differ in their
                                                      // product version alone.
                                                      b.offset = 300;
                                                      b.product = {1, 49, 0, 0};
                                                  })}),
         std::nullopt},
        {"zeroMajorSkipped", executableBytes(512, {with([](VersionBlock& b) {
                                                 b.product = {0, 1, 2, 3};
                                             })}),
         std::nullopt},
        {"zeroMajorBesideSoundOne",
         executableBytes(512, {with([](VersionBlock& b) {
                                   // A zero major version drops this block from the comparison; it
                                   // does not count as disagreeing with the sound block at 300.
                                   b.product = {0, 1, 2, 3};
                               }),
                               with([](VersionBlock& b) { b.offset = 300; })}),
         version},
        {"exactlyFitsAtEnd", executableBytes(64 + 92, {VersionBlock{}}), version},
        {"lengthNinetyOne", executableBytes(512, {with([](VersionBlock& b) { b.length = 91; })}),
         std::nullopt},
        {"blockPastEnd", executableBytes(64 + 91, {VersionBlock{}}), std::nullopt},
        {"valueTooShort", executableBytes(512, {with([](VersionBlock& b) { b.valueLength = 51; })}),
         std::nullopt},
        {"textType", executableBytes(512, {with([](VersionBlock& b) { b.type = 1; })}),
         std::nullopt},
        {"badSignature",
         executableBytes(512, {with([](VersionBlock& b) { b.signature = 0xFEEF04BE; })}),
         std::nullopt},
        {"keyTooEarly", executableBytes(512, {with([](VersionBlock& b) { b.offset = -4; })}),
         std::nullopt},
        {"truncatedInsideKey", executableBytes(512, {VersionBlock{}}).left(64 + 20), std::nullopt},
        {"unalignedBlock", executableBytes(512, {with([](VersionBlock& b) { b.offset = 65; })}),
         version},
    };
    for (const ParseCase& c : cases) {
        const auto parsed = GameVersion::parse(c.bytes);
        // Wrapping the version in an optional gives both branches a common type.
        const std::optional<GameVersion> expected =
            c.expected ? std::optional(GameVersion(*c.expected)) : std::nullopt;
        EXPECT_EQ(parsed, expected) << c.name;
    }
}

TEST(GameVersionParse, SurvivesGarbageFullOfKeys) {
    // Keys everywhere with headers of random words: never a crash, and the
    // one sound block still decides.
    QByteArray bytes = executableBytes(4096, {VersionBlock{}});
    // The key starts after the 6 header bytes and takes 32: fifteen UTF-16 characters and a zero
    // terminator.
    const QByteArray key = executableBytes(64 + 92, {VersionBlock{}}).mid(64 + 6, 32);
    // A fixed seed makes the garbage the same on every run, so a failure can be repeated.
    quint32 seed = 12345;
    // Starting at 200 leaves the sound block at 64 to 155 untouched. The odd step of 37 puts
    // headers at even and odd offsets in turn, and the bound keeps the 38 bytes written per step
    // inside the buffer.
    for (qsizetype at = 200; at + 40 < bytes.size(); at += 37) {
        seed = seed * 1103515245 + 12345;
        // Shifts of 8 to 28 bits draw six header bytes from one 32-bit value and pass over its
        // lowest bits, which repeat quickly in this kind of generator.
        for (qsizetype i = 0; i < 6; ++i)
            bytes[at + i] = static_cast<char>(seed >> (8 + 4 * i));
        bytes.replace(at + 6, 32, key);
    }
    EXPECT_EQ(GameVersion::parse(bytes), GameVersion(Parts{1, 50, 3, 7}));
}

TEST(GameVersionRead, ReadsOnlyRegularFilesWithinTheBound) {
    namespace fs = std::filesystem;
    const testkit::TemporaryDirectory folder("hn-gameversion");
    const QByteArray good = executableBytes(512, {VersionBlock{}});
    const fs::path exe = folder.writeFile("eurotrucks2.exe", good.toStdString());
    const fs::path empty = folder.writeFile("empty.exe", "");
    const fs::path huge = folder.path() / "huge.exe";
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the file is resized. With a sound block at the front, the content alone would give a
    // version.
    std::ofstream(huge) << good.toStdString();
    fs::resize_file(huge, GameVersion::maximumExecutableBytes + 1); // sparse: nothing is written

    auto read = [](const fs::path& path) {
        return GameVersion::read(QString::fromStdString(path.string()));
    };
    EXPECT_EQ(read(exe), GameVersion(Parts{1, 50, 3, 7}));
    EXPECT_EQ(read(empty), std::nullopt);
    {
        // A read of the whole file fails at the limit.
        const testkit::MemoryLimit limit(std::size_t(64) << 20);
        // The limit is 64 MiB and ends with this block, so the checks below run without it.
        EXPECT_EQ(read(huge), std::nullopt);
    }
    EXPECT_EQ(read(folder.path() / "missing.exe"), std::nullopt);
    // A folder exists but is no regular file, and gives the same empty result as a missing path.
    EXPECT_EQ(read(folder.path()), std::nullopt);
}

// A pattern has two to four pieces, and a star may not come first. Numbers go up to 65535 and stay
// text, so 065535 keeps its leading zero. One lower-case s at the very end is accepted and dropped
// from the pieces.
TEST(GameVersionPattern, AcceptsOnlyWellFormedPatterns) {
    const struct {
        const char* pattern;
        std::optional<QStringList> pieces;
    } cases[] = {
        {"1.50", QStringList{"1", "50"}},
        {"1.50.*.7", QStringList{"1", "50", "*", "7"}},
        {"1.50.2.0s", QStringList{"1", "50", "2", "0"}},
        {"01.065535", QStringList{"01", "065535"}},
        {"1", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1..2", std::nullopt},
        {"*.50", std::nullopt},
        {"1.65536", std::nullopt},
        {"1.+2", std::nullopt},
        {"1.50ss", std::nullopt},
        {"1. 2", std::nullopt},
        {"1.99999999999999999999999", std::nullopt},
        {"1.50S", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameVersion::supportedParts(QString::fromUtf8(c.pattern)), c.pieces) << c.pattern;
    // U+0665 is a digit in Unicode but not in ASCII, so a check for digits in the Unicode sense
    // would let it through.
    EXPECT_EQ(GameVersion::supportedParts(QString::fromUtf16(u"1.\u0665")), std::nullopt);
}

// Pieces are compared from the left and a shorter pattern leaves the rest open, so 1.50 accepts
// 1.50.9.7. In 1.50.*.8 the star takes the 9, but 8 against 7 is a mismatch. An installed version
// of three parts counts as unknown even where the pattern would match. The result carries both
// inputs as given, including a bad pattern or a final s.
TEST(CompatibilityResultEvaluate, DecidesOnlyWithBothSidesKnown) {
    using State = CompatibilityResult::State;
    const GameVersion installed(Parts{1, 50, 9, 7});
    const struct {
        std::optional<GameVersion> installed;
        std::optional<QString> pattern;
        CompatibilityResult expected;
    } cases[] = {
        {installed, "1.50", {State::compatible, "1.50.9.7", "1.50"}},
        {installed, "1.50.*.7", {State::compatible, "1.50.9.7", "1.50.*.7"}},
        {installed, "1.50.*.8", {State::mismatch, "1.50.9.7", "1.50.*.8"}},
        {installed, "1.50.9.7s", {State::compatible, "1.50.9.7", "1.50.9.7s"}},
        {installed, "1.49", {State::mismatch, "1.50.9.7", "1.49"}},
        {installed, "bogus", {State::unknown, "1.50.9.7", "bogus"}},
        {installed, std::nullopt, {State::unknown, "1.50.9.7", std::nullopt}},
        {std::nullopt, "1.50", {State::unknown, std::nullopt, "1.50"}},
        {GameVersion(Parts{1, 50, 9}), "1.50", {State::unknown, "1.50.9", "1.50"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompatibilityResult::evaluate(c.installed, c.pattern), c.expected)
            << c.pattern.value_or("(none)").toStdString();
}

} // namespace
} // namespace hn
