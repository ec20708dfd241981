#pragma once

#include "engine/core/LaunchIssue.h"

#include <QByteArray>
#include <QStringView>
#include <optional>
#include <vector>

namespace hn {

// Where each phrase of the launch-issue rules last occurred in a growing console text, so
// that classifying the console's end reads each character once, when it arrives, instead of
// lower-casing the whole end again at every piece. The phrases are matched as they occur in
// the lower-cased text, by one automaton for all of them that carries a phrase begun at the
// end of one piece into the next. Positions count code units from the start of the stream
// and never move when the console drops its start.
class ConsolePhrases {
public:
    ConsolePhrases();

    // Forgets what was seen: the next text fed is the stream from `position` on.
    void restart(qsizetype position);
    // The next units of the stream.
    void feed(QStringView text);
    // Where the next unit fed will be.
    qsizetype position() const { return m_position; }

    // The rules' answer for the stream's text from `start` on, as `LaunchIssues::classify`
    // gives it for that text.
    std::optional<LaunchIssue> classifyFrom(qsizetype start) const;

    // What the automaton reads for `text`: its lower case with every unit that is not
    // ASCII written as 0x80, which no phrase holds.
    static QByteArray symbols(QStringView text);

private:
    void step(int symbol, qsizetype position);

    int m_state = 0;
    qsizetype m_position = 0;
    std::vector<qsizetype> m_lastStart; // per phrase; -1 while it has not occurred
};

} // namespace hn
