#include "engine/l10n/L10n.h"

#include "engine/l10n/PrintfFormatter.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>
#include <mutex>
#include <sys/stat.h>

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

std::optional<FileStamp> stampOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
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
// changed, so lookups stay cheap while a changed table is still seen.
class TableCache {
public:
    std::shared_ptr<const Table> table(const QString& path) {
        const std::optional<FileStamp> stamp = stampOf(path);
        if (!stamp)
            return nullptr;
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(path);
        if (it != m_entries.end() && it->stamp == *stamp)
            return it->table;
        auto table = std::make_shared<const Table>(parseTable(path));
        m_entries.insert(path, Entry{*stamp, table});
        return table;
    }

private:
    struct Entry {
        FileStamp stamp;
        std::shared_ptr<const Table> table;
    };
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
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
    const std::shared_ptr<const Table> table = cache().table(tablePath(bundle, language));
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
