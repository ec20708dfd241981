#pragma once

#include "engine/core/LaunchIssue.h"

#include <QString>
#include <optional>

namespace hn {

// The console text of the launcher, bounded: once it holds `cutAt` characters it keeps only
// its last `keep`, so a cut removes a large block at once instead of trimming every append.
// Characters are what the user sees as one (grapheme clusters: CR LF, an emoji with its
// modifiers and a letter with its accents each count once).
//
// Appending costs the length of the text appended plus that of the console's last line,
// never the length of the whole console; only a cut walks the text, once per
// (cutAt - keep) characters.
class ConsoleBuffer {
public:
    static constexpr qsizetype defaultCutAt = 200001;
    static constexpr qsizetype defaultKeep = 150000;
    // How much of the end of the console the launch-issue classification reads.
    static constexpr qsizetype classificationWindow = 4000;

    explicit ConsoleBuffer(qsizetype cutAt = defaultCutAt, qsizetype keep = defaultKeep);

    const QString& text() const { return m_text; }
    qsizetype characterCount() const { return m_count; }

    void append(const QString& text);
    void setText(const QString& text);
    void clear() { setText(QString()); }

    // The last `characters` characters (all of the text when it is shorter).
    QString tail(qsizetype characters) const;
    // The same for any text, reading only as much of its end as the characters need.
    static QString tailOf(const QString& text, qsizetype characters);

    // The issue that the end of the console reveals, if any.
    std::optional<LaunchIssue> classifyTail() const;

private:
    void cut();

    QString m_text;
    qsizetype m_cutAt;
    qsizetype m_keep;
    qsizetype m_count = 0;
    // The console's last line starts at m_lineStart (after its last LF, where a new
    // character always begins) and holds m_lineCount characters.
    qsizetype m_lineStart = 0;
    qsizetype m_lineCount = 0;
};

} // namespace hn
