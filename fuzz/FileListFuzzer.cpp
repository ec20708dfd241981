// The service's file list: refused whole, or every entry lands inside the mods
// folder or is refused as unsafe.
#include "FuzzInput.h"

#include "mods/FileList.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path moddir = "/fuzz/mods";
    try {
        for (const hn::cli::ModFile& file : hn::cli::parseFileList(hn::fuzz::view(data, size))) {
            try {
                const std::filesystem::path destination =
                    hn::cli::modDestination(moddir, file.filePath);
                const auto relative = destination.lexically_relative(moddir);
                hn::fuzz::require(!relative.empty() && *relative.begin() != ".." &&
                                      relative != ".",
                                  "a destination lies inside the mods folder");
            } catch (const hn::cli::UnsafeModPath&) {
            }
        }
    } catch (const hn::cli::FileListError&) {
    }
    return 0;
}
