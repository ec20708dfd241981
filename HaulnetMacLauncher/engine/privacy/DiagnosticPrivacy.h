#pragma once

#include <QString>
#include <QtGlobal>

namespace hn {

// Cleans log text of what could identify the user before it leaves the
// machine (failure reports, the diagnostics report), and reads the end of a
// log file within a fixed amount of memory. Stateless: safe from any thread.
class DiagnosticPrivacy {
public:
    DiagnosticPrivacy() = delete;

    static constexpr qint64 defaultTailBytes = 131072;

    // Line by line: a line that names credentials, accounts, players or chat
    // is replaced whole; otherwise the home path and everything after it
    // becomes "[PATH]", then e-mail and web addresses, long numbers, network
    // addresses, paths and UUIDs are replaced by their markers. Lines end at
    // LF, VT, FF, CR, NEL, LS and PS; the result joins them with LF.
    static QString redact(const QString& text);
    // `home` is matched as plain text; an empty one skips the home rule.
    static QString redact(const QString& text, const QString& home);

    // The current user's home folder, without a trailing slash.
    static QString defaultHome();

    // The last `maximum` bytes of a regular file, from its first whole line
    // on (the whole file when it is no larger), decoded as UTF-8. A missing
    // file, a folder, a symbolic link, a device or FIFO, or any read error
    // gives "[unavailable]". A negative `maximum` reads nothing.
    static QString tail(const QString& path, qint64 maximum = defaultTailBytes);

    // Whether the first file's content was modified strictly before the
    // second's; a file whose date cannot be read counts as the distant past.
    static bool modifiedEarlier(const QString& first, const QString& second);
};

} // namespace hn
