// Unpacking a SteamCMD archive with every member checked first, against `tar -xzf` of the same
// archive, interleaved in one run: a generated tar.gz of 5000 files, 200 MB unpacked. The goal
// is at most 1.2 times tar's time (the median of the per-pair ratios).
#include "InterleavedRounds.h"
#include "archive/SafeArchive.h"
#include "kit/TemporaryDirectory.h"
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
#include <string>
#include <vector>

namespace {


namespace fs = std::filesystem;

constexpr int fileCount = 5000;
constexpr std::size_t fileSize = 40000; // 5000 x 40 kB = 200 MB
constexpr int roundCount = 7;

// Word-like text, so the archive compresses about as well as programs and libraries do.
std::string fileContent(std::mt19937& random, const std::vector<std::string>& words) {
    std::string text;
    // Words are 2 to 9 letters long, so a word with its space adds at most 10 characters to a text
    // still under 40000: the peak is 40009, and the 16 spare bytes keep the string from
    // reallocating.
    text.reserve(fileSize + 16);
    while (text.size() < fileSize) {
        text += words[random() % words.size()];
        text += ' ';
    }
    // The last word usually overshoots; the cut leaves exactly 40000 bytes in each file, which the
    // printed total relies on.
    text.resize(fileSize);
    return text;
}

void writeArchive(const fs::path& path) {
    // The fixed seed gives the same words and file contents on each run, so figures from different
    // runs can be compared.
    std::mt19937 random(1);
    std::vector<std::string> words;
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int i = 0; i < 4000; ++i) {
        std::string word;
        for (std::size_t n = 2 + random() % 8; n > 0; --n) {
            word += letters[random() % letters.size()];
        }
        words.push_back(word);
    }
    archive* writer = archive_write_new();
    archive_write_add_filter_gzip(writer);
    archive_write_set_format_pax_restricted(writer);
    archive_write_open_filename(writer, path.c_str());
    for (int i = 0; i < fileCount; ++i) {
        const std::string content = fileContent(random, words);
        char name[64];
        // The files spread over 50 folders of 100 each: i = 123 becomes linux32/d23/f0123.so. The
        // folders get no entries of their own, so both unpackers have to make them.
        std::snprintf(name, sizeof name, "linux32/d%02d/f%04d.so", i % 50, i);
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, name);
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_perm(entry, 0755);
        // A tar header carries the size ahead of the data, so it must be set before the header is
        // written and match the bytes that follow.
        archive_entry_set_size(entry, static_cast<la_int64_t>(content.size()));
        archive_write_header(writer, entry);
        archive_write_data(writer, content.data(), content.size());
        archive_entry_free(entry);
    }
    // Closing writes the end of the tar and gzip streams, which must be on disk before main asks
    // for the packed size.
    archive_write_close(writer);
    archive_write_free(writer);
}

void freshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

} // namespace

int main() {
    hn::testkit::TemporaryDirectory root{"hn-bench-steamcmd"};
    const fs::path archivePath = root.path() / "steamcmd_linux.tar.gz";
    writeArchive(archivePath);
    std::printf("archive: %d files, %.0f MB unpacked, %.0f MB packed\n", fileCount,
                fileCount * fileSize / 1e6, static_cast<double>(fs::file_size(archivePath)) / 1e6);
    const fs::path folder = root.path() / "steamcmd";

    // Reading the packed file belongs to this side's work, since tar has to read it too.
    const auto ours = [&] {
        std::ifstream in(archivePath, std::ios::binary);
        std::string bytes(fs::file_size(archivePath), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        hn::cli::check_and_unpack_tar(std::move(bytes), folder.string());
    };
    const auto tar = [&] {
        const auto result = hn::cli::runProcess(
            {{"tar", "-xzf", archivePath.string(), "-C", folder.string()}, std::nullopt});
        // A failed tar could end early and make the ratio meaningless, so the bench stops here.
        if (result.status != 0) {
            std::fprintf(stderr, "tar failed\n");
            std::exit(1);
        }
    };
    // The warm-up run of each side fills the page cache.
    hn::bench::InterleavedRounds rounds;
    // Both sides unpack into the same folder, so each needs it emptied of the other's files. It
    // must also exist, because tar -C does not create it.
    const auto fresh = [&] { freshFolder(folder); };
    rounds.add("haulnet-cli", ours, fresh);
    rounds.add("tar -xzf", tar, fresh);
    rounds.run(roundCount);
    rounds.printRatio("haulnet-cli", "tar -xzf", 1.2);
    return 0;
}
