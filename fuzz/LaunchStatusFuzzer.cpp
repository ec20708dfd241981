// The launch script's status file: an exit status or none, and a status read
// back from its own decimal text is the same status.
#include "QtFuzzInput.h"

#include "engine/launch/LaunchFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<int> status = hn::LaunchFiles::parseStatus(hn::fuzz::bytes(data, size));
    if (status) {
        hn::fuzz::require(hn::LaunchFiles::parseStatus(QByteArray::number(*status)) == status,
                          "a status reads back from its own text");
    }
    return 0;
}
