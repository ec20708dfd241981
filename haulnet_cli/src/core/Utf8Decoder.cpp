/*
 * Turns UTF-8 bytes that arrive in pieces into code points. decode() joins each piece to the bytes
 * left over from the last call, walks them with readUtf8, and keeps a sequence that the end cuts
 * off for the next call.
 */
#include "core/Utf8Decoder.h"

namespace hn::cli {

// The caller must keep the position below text.size(), because the lead byte is read first.
Utf8Step readUtf8(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        return {Utf8Step::Kind::point, lead, 1};
    }
    std::size_t length = 0;
    char32_t point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        // The default step is invalid with length 1, so decode() skips just this byte.
        return {};
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) {
            return {Utf8Step::Kind::incomplete, 0, text.size() - at};
        }
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xc0) != 0x80) {
            return {};
        }
        point = (point << 6) | (next & 0x3f);
    }
    // Indexed by length, this rejects overlong forms: e0 80 80 gives point 0, below the 0x800 that
    // three bytes need.
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) {
        return {};
    }
    return {Utf8Step::Kind::point, point, length};
}

std::u32string Utf8Decoder::decode(std::string_view piece) {
    pending_.append(piece);
    std::u32string decoded;
    std::size_t at = 0;
    while (at < pending_.size()) {
        const Utf8Step step = readUtf8(pending_, at);
        if (step.kind == Utf8Step::Kind::incomplete) {
            break;
        }
        if (step.kind == Utf8Step::Kind::point) {
            decoded.push_back(step.point);
        }
        at += step.length;
    }
    pending_.erase(0, at);
    return decoded;
}

} // namespace hn::cli
