#pragma once

#include "core/DynamicLibrary.h"

#include <zlib.h>

namespace hn::cli {

// The zlib functions that inflate a gzip-compressed archive, loaded on first use from
// "libz.so.1". Inflating ourselves into one buffer is about three times faster than reading
// the inflated stream back out of libarchive.
class ZlibApi {
    DynamicLibrary library_; // first: the pointers below are read from it

public:
    // Loads the table once, safely from any thread; throws FatalError when zlib or one of its
    // functions is missing.
    static const ZlibApi& get();

    // inflateInit2_, inflate, inflateReset and inflateEnd.
    decltype(&::inflateInit2_) init;
    decltype(&::inflate) run;
    decltype(&::inflateReset) reset;
    decltype(&::inflateEnd) end;

private:
    ZlibApi();
};

} // namespace hn::cli
