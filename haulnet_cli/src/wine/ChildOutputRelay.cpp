/*
 * Passes a child's output on line by line, replacing lines that are not valid UTF-8 with a marked,
 * printable form. print_child_output() reads, relayedLine() picks the form, and escapedBytes()
 * writes the replacement.
 */
#include "wine/ChildOutputRelay.h"

#include "core/Format.h"
#include "core/Utf8Decoder.h"

namespace hn::cli {

namespace {

std::string escapedBytes(std::string_view bytes) {
    std::string text = "b'";
    for (const char c : bytes) {
        // Plain char may be signed; without this cast 0xe9 could turn negative and print as more
        // than two hex digits.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\'':
            text += "\\'";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            // Only printable ASCII stays as it is: the bytes of "caf" and 0xe9 become b'caf\xe9'.
            if (byte >= 0x20 && byte < 0x7f) {
                text += c;
            } else {
                text += format("\\x%02x", byte);
            }
        }
    }
    return text + "'";
}

} // namespace

// Stops at the first sequence that is no code point; empty text is valid.
bool isValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Utf8Step step = readUtf8(text, i);
        if (step.kind != Utf8Step::Kind::point) {
            return false;
        }
        i += step.length;
    }
    return true;
}

std::string relayedLine(std::string_view line) {
    if (isValidUtf8(line)) {
        return std::string(line);
    }
    return "!! NON UNICODE OUTPUT !!  " + escapedBytes(line);
}

void print_child_output(Process& child, std::FILE* out) {
    while (const auto line = child.readLine()) {
        const std::string shown = relayedLine(*line);
        // Written by length, so a zero byte inside a line does not cut it short.
        std::fwrite(shown.data(), 1, shown.size(), out);
        std::fflush(out);
    }
}

} // namespace hn::cli
