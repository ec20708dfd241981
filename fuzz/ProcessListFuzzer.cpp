// winedbg's process list: a snapshot or the probe's own error.
#include "QtFuzzInput.h"

#include "engine/probe/BottleProcessSnapshot.h"
#include "engine/probe/WineProcessProbeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const hn::BottleProcessSnapshot snapshot(QString::fromUtf8(hn::fuzz::bytes(data, size)));
        (void)snapshot.steamIsRunning();
        (void)snapshot.truckGameIsRunning();
    } catch (const hn::WineProcessProbeError&) {
    }
    return 0;
}
