#pragma once

#include "engine/core/LaunchIssue.h"
#include "engine/launch/ConsoleEdit.h"
#include "engine/launch/ConsolePhrases.h"
#include "engine/launch/Graphemes.h"

#include <QString>
#include <optional>

namespace hn {

// The console text of the launcher, bounded: once it holds `cutAt` characters it keeps only
// its last `keep`, so a cut removes a large block at once instead of trimming every append.
// Characters are what the user sees as one (grapheme clusters: CR LF, an emoji with its
// modifiers and a letter with its accents each count once).
//
// A bound in code units stands beside the one in characters, so that characters of many
// units each cannot make the console large, and a character longer than `longestCharacter`
// units (a letter followed by accents without end) is cut to that length.
//
// Appending costs the length of the text appended plus that of the console's last
// character, never the length of the whole console; a cut walks only the characters it
// removes, once per (cutAt - keep) characters. Classifying the end reads only what came
// since the last classification.
class ConsoleBuffer {
public:
    static constexpr qsizetype defaultCutAt = 200001;
    static constexpr qsizetype defaultKeep = 150000;
    // How much of the end of the console the launch-issue classification reads.
    static constexpr qsizetype classificationWindow = 4000;
    // Ordinary output, of one or two units a character, reaches the bound in characters first.
    static constexpr qsizetype defaultCutAtUnits = 4 * defaultCutAt;
    static constexpr qsizetype defaultKeepUnits = 4 * defaultKeep;
    // Far more than any script or emoji needs for one character.
    static constexpr qsizetype longestCharacter = 300;

    explicit ConsoleBuffer(qsizetype cutAt = defaultCutAt, qsizetype keep = defaultKeep,
                           qsizetype window = classificationWindow,
                           qsizetype cutAtUnits = defaultCutAtUnits,
                           qsizetype keepUnits = defaultKeepUnits);

    const QString& text() const { return m_text; }
    qsizetype characterCount() const { return m_count; }

    // Each change returns itself as an edit for the console's viewers.
    ConsoleEdit append(const QString& text);
    ConsoleEdit setText(const QString& text);
    ConsoleEdit clear() { return setText(QString()); }

    // The last `characters` characters (all of the text when it is shorter).
    QString tail(qsizetype characters) const;
    // The same for any text, reading only as much of its end as the characters need.
    static QString tailOf(const QString& text, qsizetype characters);

    // The issue that the last `window` characters of the console reveal, if any.
    std::optional<LaunchIssue> classifyTail();

private:
    qsizetype takeEnd(qsizetype from, const Graphemes::Walk& walked);
    bool full() const { return m_count >= m_cutAt || m_text.size() >= m_cutAtUnits; }
    qsizetype cut();
    void resetWindow();
    void moveWindow();

    QString m_text;
    qsizetype m_cutAt;
    qsizetype m_keep;
    qsizetype m_window;
    qsizetype m_cutAtUnits;
    qsizetype m_keepUnits;
    qsizetype m_count = 0;
    // A clean start (see Graphemes) at or before the last character, the only one that
    // text appended can join, and how many characters follow it.
    qsizetype m_anchor = 0;
    qsizetype m_anchorCount = 0;
    // Code units cut from the start since the text was last set: where m_text begins in
    // the stream that m_phrases reads.
    qsizetype m_dropped = 0;
    // The classification window starts at m_windowStart, with m_windowIndex characters
    // before it; its walk goes on from the clean start m_windowClean, with m_windowCleanIndex
    // characters before that. Both only move forward between cuts.
    qsizetype m_windowStart = 0;
    qsizetype m_windowIndex = 0;
    qsizetype m_windowClean = 0;
    qsizetype m_windowCleanIndex = 0;
    ConsolePhrases m_phrases;
};

} // namespace hn
