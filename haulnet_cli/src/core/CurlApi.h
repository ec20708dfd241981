#pragma once

#include "core/DynamicLibrary.h"

#include <curl/curl.h>

namespace hn::cli {

// The libcurl functions the tool calls, loaded on first use from "libcurl.so.4". The pointer
// types come from libcurl's own declarations; easy_setopt and easy_getinfo stay variadic, so
// their arguments must have the types libcurl documents for each option.
class CurlApi {
    DynamicLibrary library_; // first: the pointers below are read from it

public:
    // Loads the table once, safely from any thread; throws FatalError when libcurl or one
    // of its functions is missing (and tries again on the next call).
    static const CurlApi& get();

    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_reset) easy_reset;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;

private:
    CurlApi();
};

} // namespace hn::cli
