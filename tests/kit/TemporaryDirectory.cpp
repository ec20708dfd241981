/*
 * Creates a uniquely named folder and deletes the whole tree when its owner dies or is assigned
 * over. An empty path means that the object owns nothing; moves and remove() both rely on that, so
 * a folder has one owner and is deleted once.
 */
#include "kit/TemporaryDirectory.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <stdlib.h>
#include <system_error>
#include <vector>

namespace hn::testkit {

TemporaryDirectory::TemporaryDirectory(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    // mkdtemp() replaces the X characters in place, so it needs a writable buffer with a
    // terminating NUL.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        throw std::runtime_error("TemporaryDirectory: cannot create " + pattern + ": " +
                                 std::strerror(errno) + " (check TMPDIR and free space)");
    }
    m_path = std::filesystem::canonical(buffer.data());
}

TemporaryDirectory::~TemporaryDirectory() {
    remove();
}

TemporaryDirectory::TemporaryDirectory(TemporaryDirectory&& other) noexcept
    : m_path(std::move(other.m_path)) {
    // A moved-from path has an unspecified value; without the clear, the source's destructor might
    // delete the folder that now belongs to this object.
    other.m_path.clear();
}

TemporaryDirectory& TemporaryDirectory::operator=(TemporaryDirectory&& other) noexcept {
    if (this != &other) {
        remove();
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

std::filesystem::path TemporaryDirectory::writeFile(const std::filesystem::path& relative,
                                                    const std::string& content) const {
    const std::filesystem::path file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
    // Closing flushes the buffered bytes, so a write that fails only then still shows in the
    // stream's state below.
    out.close();
    if (!out) {
        throw std::runtime_error("TemporaryDirectory: cannot write " + file.string());
    }
    return file;
}

void TemporaryDirectory::remove() noexcept {
    if (m_path.empty()) {
        return;
    }
    // A test may leave read-only folders behind; make them writable so removal succeeds.
    std::error_code error;
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, error);
    // Each folder gets its permissions before the increment that descends into it. Symbolic links
    // are left out because the change would follow them to a target that may lie outside this
    // tree.
    for (auto it = std::filesystem::recursive_directory_iterator(
             m_path, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::remove_all(m_path, error);
    m_path.clear();
}

} // namespace hn::testkit
