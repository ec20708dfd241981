#include "platform/update/UpdateArchive.h"

#include "platform/update/ArchiveMemberCheck.h"

#include <QDir>
#include <QFileInfo>
#include <archive.h>
#include <archive_entry.h>
#include <clocale>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace hn {
namespace {

[[noreturn]] void failUnpacking(const QString& why) {
    throw UpdateArchive::Error(why.toStdString());
}

struct ReadFree {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteFree {
    void operator()(archive* a) const { archive_write_free(a); }
};

QString archiveError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromUtf8(text) : QStringLiteral("unknown error");
}

ArchiveMember describe(archive_entry* entry) {
    ArchiveMember member;
    const char* path = archive_entry_pathname_utf8(entry);
    if (!path)
        path = archive_entry_pathname(entry);
    member.path = QString::fromUtf8(path ? path : "");
    member.mode = static_cast<unsigned>(archive_entry_perm(entry)) |
                  (static_cast<unsigned>(archive_entry_mode(entry)) & 07000u);
    if (const char* hardlink = archive_entry_hardlink(entry)) {
        member.kind = ArchiveMember::Kind::hardlink;
        member.linkTarget = QString::fromUtf8(hardlink);
        return member;
    }
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
        member.kind = ArchiveMember::Kind::file;
        break;
    case AE_IFDIR:
        member.kind = ArchiveMember::Kind::directory;
        break;
    case AE_IFLNK: {
        member.kind = ArchiveMember::Kind::symlink;
        const char* target = archive_entry_symlink(entry);
        member.linkTarget = QString::fromUtf8(target ? target : "");
        break;
    }
    default:
        member.kind = ArchiveMember::Kind::special;
        break;
    }
    return member;
}

// The bundle unpacked here becomes the program the user starts next, so only its owner may
// change it, whatever modes the archive carries: folders and programs (any execute bit) at
// most 0755, other files at most 0644.
mode_t writtenMode(const ArchiveMember& member) {
    const bool runnable = member.kind == ArchiveMember::Kind::directory || (member.mode & 0111);
    return static_cast<mode_t>(member.mode & (runnable ? 0755u : 0644u));
}

// libarchive reads the process's umask at each member and makes every folder on the way to a
// member (App.app, Contents, MacOS when the archive lists only files) with it, so the members
// are written under one that keeps group and others from writing. The umask is only ever
// narrowed meanwhile, never widened, so files other threads make in the meantime stay as
// private as they were meant to be.
class NarrowedUmask {
public:
    NarrowedUmask() : m_given(::umask(0077)) { ::umask(m_given | 0022); }
    ~NarrowedUmask() { ::umask(m_given); }
    NarrowedUmask(const NarrowedUmask&) = delete;
    NarrowedUmask& operator=(const NarrowedUmask&) = delete;

private:
    mode_t m_given;
};

// libarchive turns the names of a zip's members flagged as UTF-8 (as every archiver flags a name
// beyond ASCII) into the character set of the thread's locale, and drops a name it cannot turn,
// so under a locale that is not UTF-8 such a member would come out nameless. The update is read
// with a UTF-8 locale on its thread, and its names are written as the archiver wrote them.
class Utf8Names {
public:
    Utf8Names() : m_utf8(::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr))) {
        if (m_utf8 != static_cast<locale_t>(nullptr))
            m_given = ::uselocale(m_utf8);
    }
    ~Utf8Names() {
        if (m_utf8 != static_cast<locale_t>(nullptr)) {
            ::uselocale(m_given);
            ::freelocale(m_utf8);
        }
    }
    Utf8Names(const Utf8Names&) = delete;
    Utf8Names& operator=(const Utf8Names&) = delete;

private:
    locale_t m_utf8;
    locale_t m_given = LC_GLOBAL_LOCALE;
};

// A hard link to a symbolic link would be a second name of the link, whose target then leads
// from another folder.
void refuseHardLinkToSymlink(const ArchiveMember& member, const QByteArray& source) {
    struct stat info {};
    if (::lstat(source.constData(), &info) == 0 && S_ISLNK(info.st_mode))
        failUnpacking(QStringLiteral("The update archive was refused: its member \"%1\" is a hard "
                                     "link to the symbolic link \"%2\".")
                          .arg(member.path, member.linkTarget));
}

class Unpacker {
public:
    Unpacker(const QString& folder, const UpdateArchive::Limits& limits)
        : m_folder(QFileInfo(folder).canonicalFilePath()), m_limits(limits) {
        if (m_folder.isEmpty())
            failUnpacking(QStringLiteral("The update folder %1 does not exist.").arg(folder));
        m_reader.reset(archive_read_new());
        m_writer.reset(archive_write_disk_new());
        archive_read_support_format_tar(m_reader.get());
        archive_read_support_format_zip(m_reader.get());
        archive_read_support_filter_gzip(m_reader.get());
        archive_read_support_filter_xz(m_reader.get());
        archive_read_support_filter_bzip2(m_reader.get());
        // Our own check refuses every member that could leave the folder; libarchive's secure
        // flags stand behind it. Ownership is never taken from the archive.
        archive_write_disk_set_options(m_writer.get(), ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_PERM |
                                                           ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                           ARCHIVE_EXTRACT_SECURE_NODOTDOT);
    }

    void run(const QString& archivePath) {
        const Utf8Names utf8;
        const QByteArray path = QFile::encodeName(archivePath);
        if (archive_read_open_filename(m_reader.get(), path.constData(), 1 << 20) != ARCHIVE_OK)
            failUnpacking(QStringLiteral("The update archive cannot be opened: %1.")
                              .arg(archiveError(m_reader.get())));
        const NarrowedUmask umask;
        archive_entry* entry = nullptr;
        qint64 members = 0;
        for (;;) {
            const int status = archive_read_next_header(m_reader.get(), &entry);
            if (status == ARCHIVE_EOF)
                break;
            if (status < ARCHIVE_WARN)
                failUnpacking(QStringLiteral("The update archive is damaged: %1.")
                                  .arg(archiveError(m_reader.get())));
            if (++members > m_limits.maximumMembers)
                failUnpacking(QStringLiteral("The update archive holds more than %1 members.")
                                  .arg(m_limits.maximumMembers));
            write(entry);
        }
        if (archive_write_close(m_writer.get()) != ARCHIVE_OK)
            failUnpacking(QStringLiteral("The update could not be written: %1.")
                              .arg(archiveError(m_writer.get())));
    }

private:
    void write(archive_entry* entry) {
        const ArchiveMember member = describe(entry);
        const QString relative = ArchiveMemberCheck::check(member);
        if (relative.isEmpty())
            return;
        const QByteArray target = QFile::encodeName(m_folder + u'/' + relative);
        archive_entry_set_pathname(entry, target.constData());
        QByteArray hardlink;
        if (member.kind == ArchiveMember::Kind::hardlink) {
            hardlink = QFile::encodeName(m_folder + u'/' +
                                         ArchiveMemberCheck::checkedRelativePath(
                                             member.linkTarget, member.path, "link target"));
            refuseHardLinkToSymlink(member, hardlink);
            archive_entry_set_hardlink(entry, hardlink.constData());
        }
        archive_entry_set_perm(entry, writtenMode(member));
        if (archive_write_header(m_writer.get(), entry) < ARCHIVE_WARN)
            failUnpacking(QStringLiteral("The update member \"%1\" could not be written: %2.")
                              .arg(member.path, archiveError(m_writer.get())));
        copyData(member.path);
        if (archive_write_finish_entry(m_writer.get()) < ARCHIVE_WARN)
            failUnpacking(QStringLiteral("The update member \"%1\" could not be finished: %2.")
                              .arg(member.path, archiveError(m_writer.get())));
    }

    void copyData(const QString& memberPath) {
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        for (;;) {
            const int status = archive_read_data_block(m_reader.get(), &block, &size, &offset);
            if (status == ARCHIVE_EOF)
                return;
            if (status < ARCHIVE_WARN)
                failUnpacking(QStringLiteral("The update member \"%1\" is damaged: %2.")
                                  .arg(memberPath, archiveError(m_reader.get())));
            m_unpacked += static_cast<qint64>(size);
            if (m_unpacked > m_limits.maximumUnpackedBytes)
                failUnpacking(QStringLiteral("The update unpacks to more than %1 bytes.")
                                  .arg(m_limits.maximumUnpackedBytes));
            if (archive_write_data_block(m_writer.get(), block, size, offset) < ARCHIVE_WARN)
                failUnpacking(QStringLiteral("The update member \"%1\" could not be written: %2.")
                                  .arg(memberPath, archiveError(m_writer.get())));
        }
    }

    QString m_folder;
    UpdateArchive::Limits m_limits;
    std::unique_ptr<archive, ReadFree> m_reader;
    std::unique_ptr<archive, WriteFree> m_writer;
    qint64 m_unpacked = 0;
};

} // namespace

void UpdateArchive::unpack(const QString& archivePath, const QString& folder,
                           const Limits& limits) {
    Unpacker(folder, limits).run(archivePath);
}

QString UpdateArchive::findBundle(const QString& folder) {
    const QStringList bundles = QDir(folder).entryList(
        {QStringLiteral("*.app")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    if (bundles.size() != 1)
        failUnpacking(
            bundles.isEmpty()
                ? QStringLiteral("The update archive holds no application bundle.")
                : QStringLiteral("The update archive holds %1 application bundles, not one.")
                      .arg(bundles.size()));
    return QDir(folder).filePath(bundles.front());
}

} // namespace hn
