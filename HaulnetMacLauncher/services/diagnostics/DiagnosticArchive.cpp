#include "services/diagnostics/DiagnosticArchive.h"

#include "platform/core/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/stat.h>

namespace hn {
namespace {

[[noreturn]] void fail(const QString& what) {
    throw DiagnosticArchiveError(what.toStdString());
}

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A folder only the user can enter, beside the destination so that the
// finished archive reaches its place by a rename on one file system. It goes,
// with everything in it, when the save ends, whichever way it ends.
class WorkFolder {
public:
    explicit WorkFolder(const QString& destination)
        : m_path(QFileInfo(destination).absolutePath() + QLatin1Char('/') +
                 QLatin1String(DiagnosticArchive::workFolderPrefix) +
                 QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()) {
        const QByteArray path = QFile::encodeName(m_path);
        if (::mkdir(path.constData(), S_IRWXU) != 0) {
            fail(QStringLiteral("Cannot create a work folder beside %1 (%2); choose a folder "
                                "you can write to.")
                     .arg(destination, systemError(errno)));
        }
        m_created = true;
        // The umask may have taken bits the save itself needs.
        if (::chmod(path.constData(), S_IRWXU) != 0)
            fail(QStringLiteral("Cannot protect the work folder %1: %2")
                     .arg(m_path, systemError(errno)));
    }
    ~WorkFolder() {
        if (m_created)
            QDir(m_path).removeRecursively(); // nothing better to do if this fails
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString filePath(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
    bool m_created = false;
};

struct ArchiveFree {
    void operator()(archive* zip) const { archive_write_free(zip); }
};
struct EntryFree {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

void check(archive* zip, int status, const char* step) {
    if (status < ARCHIVE_WARN) {
        const char* reason = archive_error_string(zip);
        fail(QStringLiteral("Cannot write the archive (%1): %2")
                 .arg(QLatin1String(step),
                      reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown error")));
    }
}

void addEntry(archive* zip, const QByteArray& name, mode_t type, mode_t permissions,
              const QByteArray& contents, time_t modified) {
    const std::unique_ptr<archive_entry, EntryFree> entry(archive_entry_new());
    if (!entry)
        fail(QStringLiteral("Cannot write the archive: out of memory"));
    archive_entry_set_pathname(entry.get(), name.constData());
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_perm(entry.get(), permissions);
    archive_entry_set_size(entry.get(), contents.size());
    archive_entry_set_mtime(entry.get(), modified, 0);
    check(zip, archive_write_header(zip, entry.get()), "entry header");
    for (qsizetype done = 0; done < contents.size();) {
        const la_ssize_t written = archive_write_data(zip, contents.constData() + done,
                                                      static_cast<size_t>(contents.size() - done));
        if (written <= 0)
            check(zip, ARCHIVE_FATAL, "entry data");
        done += written;
    }
    check(zip, archive_write_finish_entry(zip), "entry end");
}

la_ssize_t appendToBuffer(archive*, void* buffer, const void* bytes, size_t length) {
    static_cast<QByteArray*>(buffer)->append(static_cast<const char*>(bytes),
                                             static_cast<qsizetype>(length));
    return static_cast<la_ssize_t>(length);
}

// The layout that "ditto -c -k --keepParent Diagnostics" gives: the folder's
// own entry, then the file inside it, deflated. Made in memory (a report is
// bounded): libarchive's zip writer does not end an entry's deflate stream
// when a write fails in the middle of it, so the file's own write failures
// stay out of libarchive.
QByteArray zipBytes(const QByteArray& report) {
    QByteArray bytes;
    const std::unique_ptr<archive, ArchiveFree> zip(archive_write_new());
    if (!zip)
        fail(QStringLiteral("Cannot write the archive: out of memory"));
    check(zip.get(), archive_write_set_format_zip(zip.get()), "format");
    check(zip.get(), archive_write_zip_set_compression_deflate(zip.get()), "compression");
    // No padding to a tape block after the central directory.
    check(zip.get(), archive_write_set_bytes_in_last_block(zip.get(), 1), "block size");
    check(zip.get(),
          archive_write_open2(zip.get(), &bytes, nullptr, appendToBuffer, nullptr, nullptr),
          "open");
    const time_t now = QDateTime::currentSecsSinceEpoch();
    const QByteArray folder = QByteArray(DiagnosticArchive::folderName) + '/';
    addEntry(zip.get(), folder, AE_IFDIR, 0755, QByteArray(), now);
    addEntry(zip.get(), folder + DiagnosticArchive::fileName, AE_IFREG, 0644, report, now);
    check(zip.get(), archive_write_close(zip.get()), "close");
    return bytes;
}

} // namespace

void DiagnosticArchive::save(const QString& report, const QString& destination) {
    const WorkFolder work(destination);
    const QString staged = work.filePath(QStringLiteral("report.zip"));
    const QByteArray zip = zipBytes(report.toUtf8());
    try {
        AtomicFile::write(staged, zip, S_IRUSR | S_IWUSR);
    } catch (const std::runtime_error& error) {
        fail(QString::fromStdString(error.what()));
    }
    if (::rename(QFile::encodeName(staged).constData(),
                 QFile::encodeName(destination).constData()) != 0) {
        fail(QStringLiteral("Cannot put the archive at %1: %2")
                 .arg(destination, systemError(errno)));
    }
}

} // namespace hn
