#pragma once

#include <QString>
#include <QUuid>
#include <optional>
#include <stdexcept>

namespace hn {

// A launch file could not be made. `description()` is what the platform said about the
// failed operation; the console shows it after "HIBA: ".
class LaunchFileError : public std::runtime_error {
public:
    explicit LaunchFileError(const QString& description);
    QString description() const { return m_description; }

private:
    QString m_description;
};

// The pair of files of one launch attempt in the "Launches" folder of the launcher's data
// folder: "launch-<TOKEN>.command", the script, and "launch-<TOKEN>.status", where the
// script's exit trap writes its exit status. The launcher never deletes them, so every
// attempt, recoveries included, leaves its pair behind for a later look.
class LaunchFiles {
public:
    LaunchFiles(const QString& applicationDataDirectory, const QUuid& token);

    // Upper-case 8-4-4-4-12 form, 36 characters.
    static QString tokenText(const QUuid& token);

    QString directory() const { return m_directory; }
    QString scriptPath() const;
    QString statusPath() const;

    // Creates the folder (and any missing parent) with the default permissions and writes the
    // script as UTF-8 into a new file that is 0700 (private and executable) from its first
    // byte, renamed over the name (AtomicFile). Throws LaunchFileError at the first step that
    // fails; an older script at the name then stays as it was.
    void writeScript(const QString& text) const;

    // The exit status in the status file, or none while there is none yet (missing,
    // unreadable, empty, partly written, not a 32-bit decimal number).
    std::optional<int> readStatus() const;
    static std::optional<int> parseStatus(const QByteArray& content);

private:
    QString m_directory;
    QString m_token;
};

} // namespace hn
