#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

namespace hn {

// Puts a new bundle in the running bundle's place within one folder. The new tree's files and
// folders are synced to disk first, so a power cut after the swap cannot leave a bundle of
// empty files. Where the system swaps two names in one step (renameat2 with RENAME_EXCHANGE,
// or the swap form of rename on macOS) the two bundles trade places, so there is no moment
// without a bundle at its path; elsewhere the running bundle moves aside and the new one takes
// its name, and until that second rename has succeeded the running bundle can be put back. The
// old bundle is removed only once the new one is in place, so a failure leaves the running
// bundle as it was.
class BundleSwap {
public:
    class Error : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    // What a one-step swap of two names came to.
    struct Exchange {
        enum class Result {
            done,
            unsupported, // by the system or the file system: two renames do it instead
            failed,
        };
        Result result = Result::done;
        QString reason; // the system's, when it failed
    };

    // The file system's operations, replaceable so that a test can fail or watch each one.
    struct FileSystem {
        // rename(2): empty on success, else the system's reason.
        std::function<QString(const QString& from, const QString& to)> rename;
        // Swaps the two names in one step.
        std::function<Exchange(const QString& first, const QString& second)> exchange;
        // fsync(2) of every file and folder of the tree at `path` (links are not followed):
        // empty on success, else what failed.
        std::function<QString(const QString& path)> syncTree;
        // fsync(2) of one folder, so the names changed in it are on disk.
        std::function<QString(const QString& folder)> syncFolder;
        // Removes a folder of the user's with everything in it, through descriptors
        // (OwnedTree); false when something stayed.
        std::function<bool(const QString& path)> removeAll;

        // The system's one-step swap of two paths (renameat2 with RENAME_EXCHANGE, or
        // renamex_np with RENAME_SWAP): 0, or -1 with errno set.
        using SystemExchange = std::function<int(const char* first, const char* second)>;

        static FileSystem real();
        // The real operations, the exchange made through `systemExchange`: a test's stand-in
        // for the system's answer, read as the system's own would be.
        static FileSystem real(SystemExchange systemExchange);
    };

    explicit BundleSwap(FileSystem fileSystem = FileSystem::real());

    // Throws Error when the swap failed; the running bundle is then in place unchanged. A
    // failure to remove the old bundle after the swap is no failure of the install: the
    // return value says where it stayed (empty when it went).
    QString install(const QString& runningBundle, const QString& newBundle);

    // What earlier runs left beside `runningBundle`: old bundles an install moved aside and
    // could not remove, and update folders (UpdateStaging) of runs that ended before they
    // removed theirs. Folders of the user's only; a link, a file or another account's folder
    // of such a name is no leftover of ours. Nothing at all when other accounts may change the
    // folder (one shared with others): what is found there could be swapped before it goes.
    static QStringList leftovers(const QString& runningBundle);

private:
    void swap(const QString& runningBundle, const QString& newBundle, QString& old);

    FileSystem m_fileSystem;
};

} // namespace hn
