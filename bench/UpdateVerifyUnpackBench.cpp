// Verifying and unpacking a signed update of about 100 MB, as the updater does it (the Ed25519
// check of the whole archive, then the unpack with every member checked), against
// `openssl pkeyutl -verify` followed by `bsdtar -x` of the same archive, interleaved in one
// run. The goal is at most 1.3 times their time (the median of the per-pair ratios).
#include "InterleavedRounds.h"
#include "kit/Ed25519KeyPair.h"
#include "kit/TemporaryDirectory.h"
#include "platform/update/UpdateArchive.h"
#include "platform/update/UpdateSignature.h"
#include "process/Process.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Programs and libraries barely compress, resources and texts do: both kinds, about 100 MB
// packed and 140 MB unpacked.
constexpr int binaryCount = 800;
// 800 x 50 kB = 40 MB of random bytes, which gzip cannot shrink.
constexpr std::size_t binarySize = 50'000;
constexpr int textCount = 2500;
// 2500 x 40 kB = 100 MB. A random pick from 27 characters carries about 4.75 bits of the 8 stored,
// so gzip gets this down to roughly 60 MB at best; with the 40 MB of binaries that makes the 100
// MB packed.
constexpr std::size_t textSize = 40'000;
constexpr int roundCount = 5;

// Adds one regular file. The size is set before the header is written, as tar stores it ahead of
// the data, and the content is written out before the return, so the caller can reuse its buffer.
void addFile(archive* writer, const std::string& name, const std::string& content, int mode) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, name.c_str());
    archive_entry_set_filetype(entry, AE_IFREG);
    archive_entry_set_perm(entry, mode);
    archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
    archive_write_header(writer, entry);
    archive_write_data(writer, content.data(), content.size());
    archive_entry_free(entry);
}

// One generator with a fixed seed runs through both loops, so the contents repeat from run to run;
// changing the count or size of the binaries also changes the texts after them.
void writeArchive(const fs::path& path) {
    std::mt19937 random(1);
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_filename(writer, path.c_str());
    addFile(writer, "HaulnetMacLauncher.app/Contents/Info.plist", "<plist/>", 0644);
    std::string content;
    for (int i = 0; i < binaryCount; ++i) {
        content.resize(binarySize);
        for (char& c : content)
            c = static_cast<char>(random());
        addFile(writer,
                "HaulnetMacLauncher.app/Contents/Frameworks/lib" + std::to_string(i) + ".so",
                content, 0755);
    }
    const std::string letters = "abcdefghijklmnopqrstuvwxyz ";
    for (int i = 0; i < textCount; ++i) {
        // On the first pass the buffer still holds the last binary: it shrinks from 50000 to 40000
        // bytes, and the loop below overwrites all that is left.
        content.resize(textSize);
        for (char& c : content)
            c = letters[random() % letters.size()];
        addFile(writer,
                "HaulnetMacLauncher.app/Contents/Resources/r" + std::to_string(i % 40) + "/t" +
                    std::to_string(i) + ".txt",
                content, 0644);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

// Returns the bytes untranslated, as the signature covers them exactly; a file that cannot be
// opened gives an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void freshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

// Ends the bench when a tool fails, since a rejected signature or a broken unpack could otherwise
// count as a quick run. The command must not be empty: its first element names the tool in the
// message.
void run(const std::vector<std::string>& command) {
    const auto result = hn::cli::runProcess({command, std::nullopt});
    if (result.status != 0) {
        std::fprintf(stderr, "%s failed\n", command.front().c_str());
        std::exit(1);
    }
}

} // namespace

int main() {
    hn::testkit::TemporaryDirectory root{"hn-bench-update"};
    const fs::path archivePath = root.path() / "update.tar.gz";
    writeArchive(archivePath);
    const auto key = hn::testkit::Ed25519KeyPair::generate();
    // The signature covers the finished archive, so writeArchive has to come first. The same key
    // signs for both sides: here for the file openssl reads, below as base64 for the updater.
    const std::string signature = key.sign(readAll(archivePath));
    // The unnamed streams close at the end of their statements, so both files are complete before
    // openssl opens them.
    std::ofstream(root.path() / "update.sig", std::ios::binary) << signature;
    std::ofstream(root.path() / "key.pem") << key.publicKeyPem();
    std::printf("archive: %d files, %.0f MB unpacked, %.0f MB packed\n", binaryCount + textCount,
                (binaryCount * binarySize + textCount * textSize) / 1e6,
                static_cast<double>(fs::file_size(archivePath)) / 1e6);
    const fs::path folder = root.path() / "unpacked";
    const QString archive = QString::fromStdString(archivePath.string());
    const QString publicKey = QString::fromStdString(key.publicKeyBase64());
    const QString signatureText = QString::fromStdString(key.signBase64(readAll(archivePath)));

    const auto ours = [&] {
        hn::UpdateSignature::verifyFile(archive, publicKey, signatureText);
        hn::UpdateArchive::unpack(archive, QString::fromStdString(folder.string()));
    };
    const auto tools = [&] {
        // Ed25519 signs the message itself, not a digest made beforehand, so openssl needs -rawin
        // to take the whole archive as its input.
        run({"openssl", "pkeyutl", "-verify", "-pubin", "-inkey",
             (root.path() / "key.pem").string(), "-rawin", "-in", archivePath.string(), "-sigfile",
             (root.path() / "update.sig").string()});
        // bsdtar recognises the gzip layer by itself, so -xf is enough.
        run({"bsdtar", "-xf", archivePath.string(), "-C", folder.string()});
    };
    hn::bench::InterleavedRounds rounds;
    const auto fresh = [&] { freshFolder(folder); };
    rounds.add("updater", ours, fresh);
    rounds.add("openssl + bsdtar", tools, fresh);
    rounds.run(roundCount);
    rounds.printRatio("updater", "openssl + bsdtar", 1.3);
    return 0;
}
