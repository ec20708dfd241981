#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace hn {

// Removes terminal control sequences from the bytes of the launch terminal. The script's
// programs see a colour terminal and move its cursor, colour their words and set its title;
// the console is for reading, so those codes never reach it. Removed are CSI sequences
// (ESC [, parameter and intermediate bytes, a final byte), OSC strings (ESC ], ended by BEL
// or ESC \) and the other escape sequences (ESC, intermediate bytes, one final byte). A
// sequence split between two reads is removed as well: only the state of the unfinished
// sequence is kept, never its bytes.
//
// A byte that cannot belong to the sequence it interrupts ends that sequence and is kept
// (a line end is always kept), and ESC starts a new one. An OSC string that no BEL or ST
// ends stops at the line's end, so a stray ESC ] costs at most the rest of its line.
class TerminalSequenceFilter {
public:
    QByteArray filter(QByteArrayView bytes);
    // The output has ended: an unfinished sequence is dropped.
    void finish() { m_state = State::text; }

private:
    enum class State { text, escape, csi, osc, oscEscape };

    // Whether `byte` is kept, given the state before it; moves to the state after it.
    bool take(unsigned char byte);
    bool takeEscape(unsigned char byte);
    bool takeCsi(unsigned char byte);
    bool takeOsc(unsigned char byte);
    // A byte that is no part of the current sequence: the sequence ends before it.
    bool interrupt(unsigned char byte);

    State m_state = State::text;
};

} // namespace hn
