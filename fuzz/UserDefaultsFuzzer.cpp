// The user-defaults file: decoded contents or the decoder's error; what it
// decodes encodes and decodes again to the same contents.
#include "QtFuzzInput.h"

#include "platform/core/FileUserDefaults.h"

#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QVariantMap contents;
    try {
        contents = hn::FileUserDefaults::decode(hn::fuzz::bytes(data, size));
    } catch (const std::runtime_error&) {
        return 0;
    }
    const QByteArray encoded = hn::FileUserDefaults::encode(contents);
    hn::fuzz::require(hn::FileUserDefaults::encode(hn::FileUserDefaults::decode(encoded)) ==
                          encoded,
                      "decoded contents survive a round trip");
    return 0;
}
