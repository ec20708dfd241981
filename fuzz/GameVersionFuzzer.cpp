// The version resource of a game executable: any bytes give a version or none.
#include "QtFuzzInput.h"

#include "engine/compat/GameVersion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<hn::GameVersion> version =
        hn::GameVersion::parse(QByteArrayView(data, static_cast<qsizetype>(size)));
    if (version)
        (void)version->text();
    return 0;
}
