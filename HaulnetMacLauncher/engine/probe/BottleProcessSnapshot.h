#pragma once

#include <QSet>
#include <QString>

namespace hn {

// The Windows processes found running in a bottle: their executable file
// names, lower-cased.
class BottleProcessSnapshot {
public:
    BottleProcessSnapshot() = default;

    // Parses the output of winedbg's "info process". Throws
    // WineProcessProbeError (unrecognizedOutput) when the text is not such a
    // list.
    explicit BottleProcessSnapshot(const QString& output);

    static BottleProcessSnapshot withExecutables(QSet<QString> executables);

    const QSet<QString>& executables() const { return m_executables; }
    bool steamIsRunning() const;
    // Either game counts, whichever one is selected: both share the bottle.
    bool truckGameIsRunning() const;

    bool operator==(const BottleProcessSnapshot&) const = default;

private:
    QSet<QString> m_executables;
};

} // namespace hn
