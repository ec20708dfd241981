/*
 * Covers how a Proton folder's version file becomes a major and minor number, and what depends on
 * that pair. The parser is tested on plain text, the container rule on pairs, and
 * get_proton_version on a real folder, where a missing or unreadable version must end in a
 * FatalError that tells the user what to do.
 */
#include "proton/ProtonVersion.h"

#include "core/FatalError.h"
#include "kit/TemporaryDirectory.h"

#include <gtest/gtest.h>

namespace hn::cli {
namespace {

// The pair comes from the text after the first space. A form with a single number gets minor 0: in
// "GE-Proton8-25" the 25 is not a minor version, so the result is 8.0.
TEST(ProtonVersion, EachFormOfTheVersionFileGivesItsPair) {
    const struct {
        const char* text;
        std::optional<ProtonVersion> version;
    } cases[] = {
        {"1657000000 proton-tkg-7.2.r3.g1234\n", ProtonVersion{7, 2}},
        {"1690000000 GE-Proton8-25\n", ProtonVersion{8, 0}},
        {"1691000000 experimental-8.0-20230810\n", ProtonVersion{8, 0}},
        {"1691000000 experimental-bleeding-edge-9.0-12345-20240101\n", ProtonVersion{9, 0}},
        {"1625000000 proton-6.3-8\n", ProtonVersion{6, 3}},
        {"1650000000 7.0-GE-1\n", ProtonVersion{7, 0}},
        {"1606000000 5.13-4\n", ProtonVersion{5, 13}},
        {"1606000000 5.13.1-4\n", std::nullopt}, // the plain form has exactly two parts
        {"garbage", std::nullopt},
        {"1606000000 five.thirteen-4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseProtonVersion(c.text), c.version) << c.text;
    }
}

// Major is compared before minor: 6.0 passes although its minor is below 13, and 4.11 fails on its
// major.
TEST(ProtonVersion, TheContainerStartsWithProton513) {
    EXPECT_TRUE(runsInContainer({5, 13}));
    EXPECT_TRUE(runsInContainer({6, 0}));
    EXPECT_FALSE(runsInContainer({5, 12}));
    EXPECT_FALSE(runsInContainer({4, 11}));
}

TEST(ProtonVersion, MissingOrUnknownVersionFileIsAClearFailure) {
    testkit::TemporaryDirectory proton{"hn-proton"};
    const std::string folder = proton.path().string();
    try {
        get_proton_version(folder);
        ADD_FAILURE() << "no version file";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Failed to read the Proton version from " + folder +
                      "/version: No such file or directory\nUpdate the game to install Proton, "
                      "or choose a Proton folder with \"--protondir\".");
    }
    // The long second line must not reach the message, which quotes the first line alone.
    proton.writeFile("version", "1606000000 not-a-version\n" + std::string(500, 'x'));
    try {
        get_proton_version(folder);
        ADD_FAILURE() << "unknown version";
    } catch (const FatalError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "The Proton version file " + folder +
                      "/version holds no version haulnet-cli knows (\"1606000000 "
                      "not-a-version\").\nUpdate the game to reinstall Proton.");
    }
    // The same folder now succeeds, so the file is read again on each call and an earlier failure
    // is not remembered.
    proton.writeFile("version", "1606000000 proton-5.13-4\n");
    EXPECT_EQ(get_proton_version(folder), (ProtonVersion{5, 13}));
}

} // namespace
} // namespace hn::cli
