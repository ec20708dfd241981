#pragma once

#include "args/ArgParser.h"
#include "tables/AppId.h"
#include "tables/File.h"

#include <string>

namespace hn::cli {

// The parser of haulnet-cli with every option, the action and game groups and the Proton
// AppID list as epilog. Option defaults that depend on the data files (the Proton AppID) and
// on the folders (the configuration file) are written into args before parsing by
// applyDefaults.
ArgParser create_arg_parser(const AppId& appid);

// Resets args to the command line's defaults.
void applyDefaults(Args& args, const AppId& appid, const File& file);

// "Proton AppID list:" and one line per version of proton.json, in the file's order.
std::string gen_proton_appid_list(const AppId& appid);

} // namespace hn::cli
