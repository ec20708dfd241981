/*
 * Finds bottles by walking a folder tree with POSIX directory calls and chooses which one to
 * select. walkFolder reads one folder through readFolder, records it when the marker file is among
 * its entries and recurses into the subfolders. sorted then looks at the disk once more per
 * bottle, for Steam, and find chains the two steps. No scan result is kept between calls, so each
 * call reflects the disk as it is then.
 */
#include "engine/bottle/BottleDiscovery.h"

#include "engine/bottle/BottleLayout.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace hn::BottleDiscovery {

namespace {

struct Entry {
    std::string name;
    bool isFolder;
};

// Folders the platform shows as single documents; their insides are not
// searched, as the platform's own folder walk does not search them.
bool isPackage(std::string_view name) {
    static constexpr std::array<std::string_view, 5> extensions{".app", ".bundle", ".framework",
                                                                ".plugin", ".kext"};
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](std::string_view extension) { return name.ends_with(extension); });
}

bool isFolderEntry(int folder, const dirent& entry) {
    // A link reports DT_LNK here, so it counts as no folder and the walk cannot loop through it.
    if (entry.d_type != DT_UNKNOWN)
        return entry.d_type == DT_DIR;
    // Some file systems report no type; asking about the entry itself, not a link's target, keeps
    // the same rule.
    struct stat info;
    return ::fstatat(folder, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISDIR(info.st_mode);
}

// The visible entries of one folder, sorted by name. The folder is closed
// before the caller descends, so the walk holds one descriptor at any depth.
// Only the bottles folder itself may be a link (a user who moved it elsewhere).
std::vector<Entry> readFolder(const std::string& path, bool followLink) {
    std::vector<Entry> entries;
    int folder =
        ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
    if (folder < 0)
        return entries;
    // fdopendir takes over the descriptor on success, so closedir releases it; after a failure it
    // must be closed here.
    DIR* stream = ::fdopendir(folder);
    if (!stream) {
        ::close(folder);
        return entries;
    }
    while (const dirent* entry = ::readdir(stream)) {
        // Also drops "." and "..", which would otherwise make the walk recurse without end.
        if (entry->d_name[0] == '.')
            continue;
        entries.push_back({entry->d_name, isFolderEntry(folder, *entry)});
    }
    ::closedir(stream);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

void walkFolder(const std::string& path, const QString& pathText, bool isRoot,
                QList<Bottle>& found) {
    static const std::string marker =
        QFile::encodeName(BottleLayout::configurationFileName).toStdString();
    for (const Entry& entry : readFolder(path, isRoot)) {
        // The search goes on below a bottle too. Entries come in byte order, so with "Apps",
        // "cxbottle.conf" and "drive_c", bottles inside "Apps" precede this one and those inside
        // "drive_c" follow it.
        if (entry.name == marker)
            found.append(Bottle(pathText));
        if (entry.isFolder && !isPackage(entry.name))
            walkFolder(path + '/' + entry.name,
                       pathText + u'/' + QFile::decodeName(entry.name.c_str()), false, found);
    }
}

bool hasSteam(const Bottle& bottle) {
    return QFileInfo::exists(BottleLayout::steamExecutable(bottle.path()));
}

} // namespace

QList<Bottle> walk(const QString& bottlesFolder) {
    QList<Bottle> found;
    if (bottlesFolder.isEmpty())
        return found;
    const QString root = BottleLayout::withoutTrailingSlashes(bottlesFolder);
    // For "/" the text starts empty, so a child becomes "/Users" and not "//Users".
    walkFolder(QFile::encodeName(root).toStdString(), root == u"/" ? QString() : root, true, found);
    return found;
}

QList<Bottle> sorted(QList<Bottle> bottles) {
    struct Key {
        Bottle bottle;
        bool steam;
        QString name;
    };
    // Steam's presence is looked up once per bottle, not once per comparison.
    std::vector<Key> keys;
    keys.reserve(bottles.size());
    for (const Bottle& bottle : bottles)
        keys.push_back({bottle, hasSteam(bottle), bottle.name()});

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) {
        if (a.steam != b.steam)
            return a.steam;
        return collator.compare(a.name, b.name) < 0;
    });

    QList<Bottle> result;
    result.reserve(bottles.size());
    for (const Key& key : keys)
        result.append(key.bottle);
    return result;
}

QList<Bottle> find(const QString& bottlesFolder) {
    return sorted(walk(bottlesFolder));
}

QString selection(const QList<Bottle>& bottles, const QString& saved) {
    if (bottles.isEmpty())
        return QString();
    for (const Bottle& bottle : bottles) {
        if (bottle.path() == saved)
            return saved;
    }
    // This looks at the disk again, so the list need not come from sorted; the search stops at the
    // first hit.
    for (const Bottle& bottle : bottles) {
        if (hasSteam(bottle))
            return bottle.path();
    }
    return bottles.first().path();
}

} // namespace hn::BottleDiscovery
