#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

namespace hn {

// The application bundle: "<name>.app/Contents/{Info.plist, MacOS, Resources}".
// The build produces this layout on every OS, so finding a resource works the
// same way everywhere: relative to the running executable.
class Bundle {
public:
    // The bundle whose folder is `bundlePath` (the ".app" folder itself).
    explicit Bundle(QString bundlePath);

    // The bundle that holds `executablePath` in its Contents/MacOS folder, or
    // nothing when the executable does not sit inside a bundle.
    static std::optional<Bundle> containing(const QString& executablePath);

    // The bundle of the running program. Falls back to the folder of the
    // executable's parent when the program runs outside a bundle (a test
    // binary), so resource look-ups fail cleanly instead of crashing.
    static const Bundle& main();

    QString bundlePath() const { return m_bundlePath; }
    QString contentsPath() const;
    QString resourcesPath() const;
    QString executablesPath() const;
    QString infoPlistPath() const;

    // The path of a resource below Resources/ (it need not exist).
    QString resourcePath(const QString& relative) const;

    // The information dictionary. Throws PropertyListError when Info.plist is
    // missing or malformed.
    QVariantMap infoDictionary() const;

    // The information dictionary, or an empty one when it cannot be read; a
    // failure is written once to the error stream.
    QVariantMap infoDictionaryOrEmpty() const;

    // One value of the information dictionary (invalid when absent or unreadable).
    QVariant infoValue(const QString& key) const;

    // CFBundleIdentifier, or an empty text when the bundle has none.
    QString identifier() const;

private:
    QString m_bundlePath;
};

} // namespace hn
