#pragma once

#include "engine/launch/TerminalSequenceFilter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace hn {

// Turns the raw bytes of the launch terminal into console text. The bytes are one UTF-8
// stream: a character split between two reads comes out whole, and only truly ill-formed
// bytes become U+FFFD. A terminal ends every line with CR LF, which is one line end here;
// a lone CR (a progress line redrawing itself) becomes a line end of its own. A CR at the
// very end of a read is held back until the next read tells which of the two it is.
// Terminal control sequences (colours, cursor moves, titles) are removed before decoding,
// also when a read splits them.
class ConsoleDecoder {
public:
    QString decode(QByteArrayView read);
    // The end of the output: what was held back, a lone CR as a line end and an unfinished
    // character as U+FFFD.
    QString finish();

private:
    QString lineEnds(QString text);

    TerminalSequenceFilter m_sequences;
    QByteArray m_partial; // the start of a character whose other bytes have not come yet
    bool m_pendingCarriageReturn = false;
};

} // namespace hn
