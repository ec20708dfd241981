#pragma once

#include "core/DynamicLibrary.h"

#include <openssl/ssl.h>

namespace hn::cli {

// The one libssl function the tool calls itself: reaching the certificate store of the TLS
// context libcurl hands to its callback. Loaded on first use from "libssl.so.3", the same
// copy libcurl already runs on, so the context and the function agree.
class SslApi {
    DynamicLibrary library_; // first: the pointers below are read from it

public:
    // Loads the table once, safely from any thread; throws FatalError when libssl or the
    // function is missing (and tries again on the next call).
    static const SslApi& get();

    decltype(&SSL_CTX_get_cert_store) ctx_get_cert_store;

private:
    SslApi();
};

} // namespace hn::cli
