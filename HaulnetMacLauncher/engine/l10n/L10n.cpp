#include "engine/l10n/L10n.h"

#include "engine/l10n/PrintfFormatter.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <utility>

namespace hn::L10n {
namespace {

using Table = QHash<QString, QString>;

// Which version of a table file a cached table was parsed from.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

std::optional<FileStamp> stampOf(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// An unusable table (unreadable, too large, not a JSON object) is an empty
// one: every key then falls back, which is what a missing table does.
Table parseTable(const QString& path) {
    QFile file(path);
    if (file.size() > maximumTableSize || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(maximumTableSize + 1);
    if (bytes.size() > maximumTableSize)
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return {};
    Table table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    return table;
}

// Every lookup checks the table file again, but parses it only when it
// changed, so a changed table is still seen at the next lookup. The file's
// path is found once per bundle and language: a window's start looks up
// hundreds of texts, and building the path cost more than the check.
class TableCache {
public:
    std::shared_ptr<const Table> table(const Bundle& bundle, AppLanguage language) {
        std::lock_guard lock(m_mutex);
        Entry& entry = m_entries[Key(bundle.bundlePath(), int(language))];
        if (entry.file.isEmpty())
            entry.file = QFile::encodeName(tablePath(bundle, language));
        const std::optional<FileStamp> stamp = stampOf(entry.file);
        if (!stamp)
            return nullptr;
        if (!entry.table || !(entry.stamp == *stamp)) {
            entry.stamp = *stamp;
            entry.table = std::make_shared<const Table>(parseTable(QFile::decodeName(entry.file)));
        }
        return entry.table;
    }

private:
    using Key = std::pair<QString, int>;
    struct Entry {
        QByteArray file;
        FileStamp stamp;
        std::shared_ptr<const Table> table;
    };
    std::mutex m_mutex;
    QHash<Key, Entry> m_entries;
};

TableCache& cache() {
    static TableCache instance;
    return instance;
}

std::mutex& bundleMutex() {
    static std::mutex mutex;
    return mutex;
}

std::optional<Bundle>& bundleOverride() {
    static std::optional<Bundle> bundle;
    return bundle;
}

} // namespace

Bundle defaultBundle() {
    std::lock_guard lock(bundleMutex());
    return bundleOverride().value_or(Bundle::main());
}

void setDefaultBundle(std::optional<Bundle> bundle) {
    std::lock_guard lock(bundleMutex());
    bundleOverride() = std::move(bundle);
}

QString tablePath(const Bundle& bundle, AppLanguage language) {
    return bundle.resourcePath(AppLanguages::rawValue(language) +
                               QStringLiteral(".lproj/Localizable.json"));
}

std::optional<QString> lookup(const QString& key, AppLanguage language, const Bundle& bundle) {
    const std::shared_ptr<const Table> table = cache().table(bundle, language);
    if (!table)
        return std::nullopt;
    const auto it = table->constFind(key);
    if (it == table->constEnd() || *it == missingSentinel)
        return std::nullopt;
    return *it;
}

QString text(const QString& key, AppLanguage language, const QVariantList& arguments,
             const Bundle& bundle) {
    std::optional<QString> found = lookup(key, language, bundle);
    if (!found && language != AppLanguage::english)
        found = lookup(key, AppLanguage::english, bundle);
    const QString format = found.value_or(key);
    if (arguments.isEmpty())
        return format;
    return PrintfFormatter::format(format, arguments);
}

QString text(const QString& key, AppLanguage language, const QVariantList& arguments) {
    return text(key, language, arguments, defaultBundle());
}

QString text(const QString& key, const QVariantList& arguments) {
    return text(key, AppLanguages::saved(), arguments, defaultBundle());
}

QString text(const QString& key) {
    return text(key, QVariantList{});
}

} // namespace hn::L10n
