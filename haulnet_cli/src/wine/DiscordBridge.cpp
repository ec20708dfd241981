/*
 * Hands the bridge's name, path, request path and MD5 to the pinned-file check, then returns that
 * path.
 */
#include "wine/DiscordBridge.h"

#include "wine/PinnedDownload.h"

namespace hn::cli {

std::string setup_wine_discord_ipc_bridge(const Context& ctx) {
    ensurePinnedFile(ctx, {"winediscordipcbridge.exe", ctx.file.ipcbridge, ctx.url.ipcbrpath,
                           ctx.file.ipcbridge_md5});
    return ctx.file.ipcbridge;
}

} // namespace hn::cli
