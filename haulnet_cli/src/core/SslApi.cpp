/*
 * Looks up a single libssl function at the first get() and keeps its pointer.
 */
#include "core/SslApi.h"

namespace hn::cli {

SslApi::SslApi()
    : library_("libssl.so.3", "libssl", "libssl3"),
      ctx_get_cert_store(library_.symbol<decltype(ctx_get_cert_store)>("SSL_CTX_get_cert_store")) {}

const SslApi& SslApi::get() {
    static const SslApi api;
    return api;
}

} // namespace hn::cli
