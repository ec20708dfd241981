/*
 * Strips terminal control sequences with a state machine fed one byte at a time. filter() asks
 * take() about each byte, and take() hands it to the handler of the current state, which moves the
 * state and answers whether the byte is kept. The state outlives the call, so a sequence may begin
 * in one read and end in the next.
 */
#include "engine/launch/TerminalSequenceFilter.h"

namespace hn {
namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07;

bool isIntermediate(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x2F;
}

bool isPrintable(unsigned char byte) {
    return byte >= 0x20 && byte <= 0x7E;
}

bool isLineEnd(unsigned char byte) {
    return byte == '\n' || byte == '\r';
}

} // namespace

QByteArray TerminalSequenceFilter::filter(QByteArrayView bytes) {
    QByteArray kept;
    kept.reserve(bytes.size());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could compare as negative
        // in the range tests.
        const auto byte = static_cast<unsigned char>(c);
        if (take(byte))
            kept.append(c);
    }
    return kept;
}

bool TerminalSequenceFilter::take(unsigned char byte) {
    switch (m_state) {
    case State::text:
        if (byte != escape)
            return true;
        m_state = State::escape;
        return false;
    case State::escape:
        return takeEscape(byte);
    case State::csi:
        return takeCsi(byte);
    case State::osc:
        return takeOsc(byte);
    case State::oscEscape:
        if (byte == '\\') {
            m_state = State::text;
            return false;
        }
        // ESC inside the string ended it and began a sequence of its own.
        m_state = State::escape;
        // The ESC is already consumed, so this byte is judged as the one after it: in ESC ] t ESC
        // [ 31m the "[" opens a CSI sequence.
        return takeEscape(byte);
    }
    return true;
}

bool TerminalSequenceFilter::takeEscape(unsigned char byte) {
    if (!isPrintable(byte))
        return interrupt(byte);
    if (byte == '[')
        m_state = State::csi;
    else if (byte == ']')
        m_state = State::osc;
    else if (!isIntermediate(byte))
        m_state = State::text; // the final byte of ESC x (or ESC ( B and the like)
    return false;
}

bool TerminalSequenceFilter::takeCsi(unsigned char byte) {
    if (!isPrintable(byte))
        return interrupt(byte);
    // Parameter bytes (0x30-0x3F) and intermediate bytes (0x20-0x2F) go on; 0x40-0x7E ends.
    if (byte >= 0x40)
        m_state = State::text;
    return false;
}

bool TerminalSequenceFilter::takeOsc(unsigned char byte) {
    if (byte == bell) {
        m_state = State::text;
        return false;
    }
    if (byte == escape) {
        m_state = State::oscEscape;
        return false;
    }
    if (isLineEnd(byte))
        return interrupt(byte);
    return false;
}

bool TerminalSequenceFilter::interrupt(unsigned char byte) {
    m_state = State::text;
    // Taken again as text, so a line feed is kept and an ESC opens a new sequence. The text state
    // never calls back here, so this goes one level deep.
    return take(byte);
}

} // namespace hn
