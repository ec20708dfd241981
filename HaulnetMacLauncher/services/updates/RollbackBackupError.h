#pragma once

#include <stdexcept>
#include <string>

namespace hn {

// A rollback backup that could not be made. `corruptFile` is the refusal of
// the bundle itself (not an ".app" folder) or of a copy that differs from
// it; every other failure is the file system's, passed on as it came.
class RollbackBackupError : public std::runtime_error {
public:
    enum class Kind { corruptFile, fileSystem };

    RollbackBackupError(Kind kind, const std::string& what)
        : std::runtime_error(what), m_kind(kind) {}

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

} // namespace hn
