#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <array>
#include <vector>

namespace hn::test {

// A version block as it lies in a Windows executable's resources: the
// header, the key "VS_VERSION_INFO", alignment and the fixed file
// information with product and file versions.
struct VersionBlock {
    qsizetype offset = 64;
    quint16 length = 92;
    quint16 valueLength = 52;
    quint16 type = 0;
    quint32 signature = 0xFEEF04BD;
    std::array<quint16, 4> product{1, 50, 3, 7};
    std::array<quint16, 4> file{9, 8, 7, 6};
};

// An executable of `size` bytes (zeros, "MZ" first unless `mz` is false)
// with the blocks written into it.
inline QByteArray executableBytes(qsizetype size, const std::vector<VersionBlock>& blocks,
                                  bool mz = true) {
    QByteArray bytes(size, '\0');
    auto put16 = [&](qsizetype at, quint16 value) {
        if (at >= 0 && at + 1 < bytes.size()) {
            bytes[at] = static_cast<char>(value & 0xFF);
            bytes[at + 1] = static_cast<char>(value >> 8);
        }
    };
    if (mz && size >= 2) {
        bytes[0] = 'M';
        bytes[1] = 'Z';
    }
    for (const VersionBlock& block : blocks) {
        const qsizetype b = block.offset;
        put16(b, block.length);
        put16(b + 2, block.valueLength);
        put16(b + 4, block.type);
        const char key[] = "VS_VERSION_INFO";
        for (qsizetype i = 0; i < 16; ++i)
            put16(b + 6 + 2 * i, static_cast<quint16>(i < 15 ? key[i] : 0));
        const qsizetype value = (b + 38 + 3) / 4 * 4;
        put16(value, static_cast<quint16>(block.signature & 0xFFFF));
        put16(value + 2, static_cast<quint16>(block.signature >> 16));
        put16(value + 8, block.file[1]);
        put16(value + 10, block.file[0]);
        put16(value + 12, block.file[3]);
        put16(value + 14, block.file[2]);
        put16(value + 16, block.product[1]);
        put16(value + 18, block.product[0]);
        put16(value + 20, block.product[3]);
        put16(value + 22, block.product[2]);
    }
    return bytes;
}

} // namespace hn::test
