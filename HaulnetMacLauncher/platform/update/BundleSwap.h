#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

namespace hn {

// Puts a new bundle in the running bundle's place by renames within one folder: the running
// bundle moves aside, the new one takes its name, and only then is the old one removed. Until
// the second rename has succeeded the running bundle can be put back, so a failure leaves it as
// it was.
class BundleSwap {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // The file system's two operations, replaceable so that a test can fail either one.
    struct FileSystem {
        // rename(2): empty on success, else the system's reason.
        std::function<QString(const QString& from, const QString& to)> rename;
        // Removes a folder with everything in it; false when something stayed.
        std::function<bool(const QString& path)> removeAll;

        static FileSystem real();
    };

    explicit BundleSwap(FileSystem fileSystem = FileSystem::real());

    // Throws Error when the swap failed; the running bundle is then in place unchanged. A
    // failure to remove the old bundle after the swap is no failure of the install: the
    // return value says where it stayed (empty when it went).
    QString install(const QString& runningBundle, const QString& newBundle);

private:
    FileSystem m_fileSystem;
};

} // namespace hn
