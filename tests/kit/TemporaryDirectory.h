#pragma once

#include <filesystem>
#include <string>

namespace hn::testkit {

// A fresh, empty folder below the system's temporary folder (TMPDIR is honoured). It is removed
// with everything in it when the object dies, so a failing test leaves nothing behind.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::string& prefix = "hn-test");
    ~TemporaryDirectory();

    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
    TemporaryDirectory(TemporaryDirectory&& other) noexcept;
    TemporaryDirectory& operator=(TemporaryDirectory&& other) noexcept;

    // The folder, without symbolic links, so it compares equal to what a child reports as its
    // working directory.
    std::filesystem::path path() const { return m_path; }

    // Writes `content` to `relative` below the folder (parents created) and returns its path.
    std::filesystem::path writeFile(const std::filesystem::path& relative,
                                    const std::string& content) const;

private:
    void remove() noexcept;

    std::filesystem::path m_path;
};

} // namespace hn::testkit
