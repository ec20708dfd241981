#pragma once

#include "net/HttpsClient.h"

#include <deque>
#include <optional>
#include <string>

namespace hn::cli {

// One file to fetch: the request path on the host, where it goes, and the MD5 it must have.
struct DownloadEntry {
    std::string requestPath;
    std::string destination;
    std::string md5;
};

// The "[current/total]" numbering of the progress labels.
struct DownloadCounter {
    int current = 1;
    int total = 0;
};

// Downloads `entries` from `host` ("name" or "name:port") over one kept-alive HTTPS
// connection, in list order, dropping each entry once it is stored and its MD5 verified.
// Returns true when the list has become empty; false at the first failure, which is logged
// and leaves the failed entry first in the list. `counter` is given for a redirect target.
// A file that cannot be written throws FatalError: another host would not fix that.
bool download_files(const NetSettings& net, long long throttleKiB, const std::string& host,
                    std::deque<DownloadEntry>& entries,
                    std::optional<DownloadCounter> counter = std::nullopt);

} // namespace hn::cli
