#include "core/CurlApi.h"

namespace hn::cli {

// Each member is read from the libcurl function of the same name with "curl_" in front.
#define HN_CURL_FUNCTION(member) member(library_.symbol<decltype(member)>("curl_" #member))

CurlApi::CurlApi()
    : library_("libcurl.so.4", "libcurl", "libcurl4"), HN_CURL_FUNCTION(global_init),
      HN_CURL_FUNCTION(easy_init), HN_CURL_FUNCTION(easy_cleanup), HN_CURL_FUNCTION(easy_reset),
      HN_CURL_FUNCTION(easy_setopt), HN_CURL_FUNCTION(easy_perform), HN_CURL_FUNCTION(easy_getinfo),
      HN_CURL_FUNCTION(easy_strerror), HN_CURL_FUNCTION(slist_append),
      HN_CURL_FUNCTION(slist_free_all) {}

#undef HN_CURL_FUNCTION

const CurlApi& CurlApi::get() {
    static const CurlApi api;
    return api;
}

} // namespace hn::cli
