#pragma once

// The mod both speed comparisons of the mod update work on: 300 files, 1 GiB in all, with
// their list.
#include "mods/FileList.h"
#include "net/Md5.h"

#include <cstddef>
#include <string>
#include <vector>

namespace hn::bench {

class ModSample {
public:
    static constexpr int fileCount = 300;
    static constexpr std::size_t totalBytes = std::size_t{1} << 30;

    ModSample() {
        for (int i = 0; i < fileCount; ++i) {
            cli::Md5 md5;
            md5.update(body(i));
            files.push_back({md5.hexDigest(), "/def/part" + std::to_string(i) + ".scs"});
        }
    }

    // File i's bytes, distinct per file so no two digests agree.
    static std::string body(int i) {
        const std::size_t size = totalBytes / fileCount;
        std::string bytes(size, '\0');
        for (std::size_t at = 0; at < size; at += 64) {
            bytes[at] = static_cast<char>(i);
            bytes[at + 1] = static_cast<char>(at >> 6);
        }
        return bytes;
    }

    std::vector<cli::ModFile> files;
};

} // namespace hn::bench
