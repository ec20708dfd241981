/*
 * Wraps POSIX calls for listing and deleting folder trees. Failures in status and list throw with
 * the path and errno text, while remove reports through its result. Entries carry lstat data, so a
 * symbolic link describes itself, not its target.
 */
#include "services/updates/FileTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace hn::FileTree {

Descriptor::~Descriptor() {
    if (m_fd >= 0)
        ::close(m_fd);
}

// Hands the close result to the caller; the -1 keeps the destructor from closing a reused number.
int Descriptor::close() {
    const int result = ::close(m_fd);
    m_fd = -1;
    return result;
}

std::string failure(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

struct stat status(const std::string& path) {
    struct stat result {};
    if (::lstat(path.c_str(), &result) != 0)
        throw std::runtime_error(failure("Cannot read the status of", path, errno));
    return result;
}

std::vector<Entry> list(const std::string& path) {
    std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder)
        throw std::runtime_error(failure("Cannot open the folder", path, errno));
    std::vector<Entry> entries;
    // readdir returns null both at the end and on failure; only errno tells them apart, so it is
    // cleared before each call.
    errno = 0;
    while (const dirent* item = ::readdir(folder.get())) {
        const std::string name = item->d_name;
        if (name != "." && name != "..")
            entries.push_back({name, status(path + "/" + name)});
        errno = 0;
    }
    if (errno != 0)
        throw std::runtime_error(failure("Cannot read the folder", path, errno));
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

bool remove(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::exists(fs::symlink_status(path, error)))
        return true;
    if (fs::is_directory(fs::symlink_status(path, error))) {
        // A folder without owner write permission would keep its children, so each level gains it
        // before being emptied.
        fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
        for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
            remove(it->path().string());
    }
    fs::remove_all(path, error);
    return !error && !fs::exists(fs::symlink_status(path, error));
}

} // namespace hn::FileTree
