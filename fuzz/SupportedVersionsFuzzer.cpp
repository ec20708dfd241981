// The supported-versions answer of the web API: accepted whole or refused with
// its own error; every accepted pattern can be matched against a version.
#include "QtFuzzInput.h"

#include "engine/compat/GameVersion.h"
#include "engine/compat/SupportedVersions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const hn::SupportedVersions versions =
            hn::SupportedVersions::parse(QByteArrayView(data, static_cast<qsizetype>(size)));
        const hn::GameVersion version({1, 50, 2, 0});
        for (const QString& pattern : {versions.ets2, versions.ats}) {
            hn::fuzz::require(hn::GameVersion::supportedParts(pattern).has_value(),
                              "an accepted pattern is well formed");
            hn::fuzz::require(version.matches(pattern).has_value(),
                              "an accepted pattern decides a four-part version");
        }
    } catch (const hn::SupportedVersionsError&) {
    }
    return 0;
}
