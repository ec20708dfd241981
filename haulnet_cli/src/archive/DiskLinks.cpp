#include "archive/DiskLinks.h"

#include "archive/SafeArchive.h"
#include "core/Descriptor.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <memory>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace hn::cli::DiskLinks {
namespace {

namespace fs = std::filesystem;

// Each level holds one descriptor while it is read; no path the system can name is deeper.
constexpr int maxDepth = PATH_MAX / 2;

int openFolderBelow(int parent, const char* name) {
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The folder `relative` below `top` (empty: `top` itself). Its name is only made here, on the
// way out, so that no level of the walk holds a copy of it on its stack.
[[noreturn]] void unreadable(const fs::path& top, const std::string& relative, int error) {
    const std::string path = relative.empty() ? top.string() : (top / relative).string();
    throw ArchiveError("Cannot check the links in " + path + ": " + std::strerror(error) +
                       "; remove that folder and try again");
}

// An entry of a folder, and what readdir says it is (DT_UNKNOWN where the file system does not
// say, which fstatat then tells).
struct Entry {
    std::string name;
    unsigned char type;
};

// The entries of the open folder `fd`, read before anything below is opened.
std::vector<Entry> entriesOf(int fd, const fs::path& top, const std::string& relative) {
    const int listingFd = ::dup(fd);
    DIR* listing = listingFd >= 0 ? ::fdopendir(listingFd) : nullptr;
    if (listing == nullptr) {
        const int error = errno;
        if (listingFd >= 0) {
            ::close(listingFd);
        }
        unreadable(top, relative, error);
    }
    std::vector<Entry> entries;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            entries.push_back({std::string(name), entry->d_type});
        }
    }
    ::closedir(listing);
    return entries;
}

unsigned char typeOf(int fd, const Entry& entry) {
    if (entry.type != DT_UNKNOWN) {
        return entry.type;
    }
    struct stat info {};
    if (::fstatat(fd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return DT_UNKNOWN; // gone meanwhile
    }
    return S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
}

// The target of the link `name` in the open folder `fd`; nothing when it is gone meanwhile. Its
// buffer is on the heap: on the stack of every level of the walk, it alone would take more than
// a thread's stack long before the depth bound is reached.
std::optional<std::string> targetOf(int fd, const std::string& name) {
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlinkat(fd, name.c_str(), target.data(), target.size());
    if (size < 0) {
        return std::nullopt;
    }
    target.resize(static_cast<std::size_t>(size));
    return target;
}

void collectIn(int fd, const fs::path& top, const std::string& relative, int depth,
               std::unordered_map<std::string, std::string>& links) {
    if (depth > maxDepth) {
        unreadable(top, relative, ELOOP);
    }
    for (const Entry& entry : entriesOf(fd, top, relative)) {
        const std::string path = relative.empty() ? entry.name : relative + "/" + entry.name;
        const unsigned char type = typeOf(fd, entry);
        if (type == DT_LNK) {
            if (std::optional<std::string> target = targetOf(fd, entry.name)) {
                links.emplace(path, std::move(*target));
            }
        } else if (type == DT_DIR) {
            const Descriptor folder(openFolderBelow(fd, entry.name.c_str()));
            if (folder.get() < 0) {
                unreadable(top, path, errno);
            }
            collectIn(folder.get(), top, path, depth + 1, links);
        }
    }
}

} // namespace

std::unordered_map<std::string, std::string> collect(const fs::path& top) {
    std::unordered_map<std::string, std::string> links;
    const Descriptor folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        if (errno == ENOENT) {
            return links;
        }
        unreadable(top, {}, errno);
    }
    collectIn(folder.get(), top, {}, 0, links);
    return links;
}

bool removeName(const fs::path& folder, const fs::path& name) {
    if (!name.has_filename()) {
        return false;
    }
    auto opened =
        std::make_unique<Descriptor>(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (const auto& part : name.parent_path()) {
        if (opened->get() < 0) {
            return false;
        }
        opened = std::make_unique<Descriptor>(openFolderBelow(opened->get(), part.c_str()));
    }
    if (opened->get() < 0) {
        return false;
    }
    struct stat info {};
    const std::string last = name.filename().string();
    if (::fstatat(opened->get(), last.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(info.st_mode)) {
        return false;
    }
    return ::unlinkat(opened->get(), last.c_str(), 0) == 0;
}

} // namespace hn::cli::DiskLinks
