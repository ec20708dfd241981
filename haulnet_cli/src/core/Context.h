#pragma once

#include "args/Args.h"
#include "net/HttpsClient.h"
#include "tables/AppId.h"
#include "tables/Dir.h"
#include "tables/File.h"
#include "tables/URL.h"

namespace hn::cli {

// What every step of the tool reads: the one settings record (steps may rewrite it) and the
// constant tables. main builds it once; tests build one over a temporary home and the local
// test server.
struct Context {
    Args& args;
    const AppId& appid;
    const Dir& dir;
    const File& file;
    const URL& url;
    const NetSettings& net;
    EnvLookup env;
    bool isLinux = false; // the platform rule of the early checks and the SDL2 check
};

} // namespace hn::cli
