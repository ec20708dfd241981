/*
 * Looks up zlib's inflate functions at run time and shares one constant table of them.
 */
#include "core/ZlibApi.h"

namespace hn::cli {

ZlibApi::ZlibApi()
    : library_("libz.so.1", "zlib", "zlib1g"),
      init(library_.symbol<decltype(&::inflateInit2_)>("inflateInit2_")),
      run(library_.symbol<decltype(&::inflate)>("inflate")),
      reset(library_.symbol<decltype(&::inflateReset)>("inflateReset")),
      end(library_.symbol<decltype(&::inflateEnd)>("inflateEnd")) {}

const ZlibApi& ZlibApi::get() {
    // If the constructor throws, the static stays unbuilt and the next call tries again.
    static const ZlibApi api;
    return api;
}

} // namespace hn::cli
