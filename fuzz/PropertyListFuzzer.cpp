// Property lists, XML and binary: a dictionary or PropertyListError, never a
// crash, whatever the bytes.
#include "QtFuzzInput.h"

#include "platform/core/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        (void)hn::PropertyList::parseDictionary(hn::fuzz::bytes(data, size));
    } catch (const hn::PropertyListError&) {
    }
    return 0;
}
