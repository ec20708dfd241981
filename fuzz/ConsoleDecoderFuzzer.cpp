// The console decoder: the bytes cut into reads at the places the input's
// first byte picks decode to the same text as one read.
#include "QtFuzzInput.h"

#include "engine/launch/ConsoleDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t step = 1 + data[0] % 7;
    const QByteArrayView stream(data + 1, static_cast<qsizetype>(size - 1));

    hn::ConsoleDecoder whole;
    const QString once = whole.decode(stream) + whole.finish();

    hn::ConsoleDecoder pieces;
    QString cut;
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(step))
        cut += pieces.decode(stream.sliced(at, std::min<qsizetype>(step, stream.size() - at)));
    cut += pieces.finish();
    hn::fuzz::require(cut == once, "where the reads are cut does not change the text");
    return 0;
}
