#include "wine/ChildOutputRelay.h"

#include "core/Format.h"

namespace hn::cli {

namespace {

std::string escapedBytes(std::string_view bytes) {
    std::string text = "b'";
    for (const char c : bytes) {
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

bool isValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        unsigned int point = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
            point = lead & 0x1f;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            point = lead & 0x0f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > text.size()) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points beyond Unicode are not UTF-8.
        const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) {
            return false;
        }
        i += length;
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
        std::fwrite(shown.data(), 1, shown.size(), out);
        std::fflush(out);
    }
}

} // namespace hn::cli
