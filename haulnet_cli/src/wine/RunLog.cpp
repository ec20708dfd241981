/*
 * Builds one multi-line log entry from the variables and the command words, and logs it at info
 * level. Variables appear in the order of names, not in that of the environment.
 */
#include "wine/RunLog.h"

#include "log/Logger.h"

#include <algorithm>

namespace hn::cli {

std::string formatRunLog(const std::string& runner, const std::vector<std::string>& names,
                         const Environment& env, const std::vector<std::string>& args) {
    std::string text = "Running " + runner + ":\n  ";
    for (const auto& name : names) {
        if (const auto found = env.find(name); found != env.end()) {
            text += name + "=" + found->second + "\n  ";
        }
    }
    // The options begin at the first word starting with "-rdevice"; without such a word, every
    // word gets a line of its own.
    const auto options = std::find_if(args.begin(), args.end(), [](const std::string& word) {
        return word.starts_with("-rdevice");
    });
    for (auto word = args.begin(); word != options; ++word) {
        // The first word follows the two blanks already written, and later ones are indented by
        // four.
        text += (word == args.begin() ? "" : "\n    ") + *word;
    }
    if (options != args.end()) {
        text += "\n      ";
        for (auto word = options; word != args.end(); ++word) {
            text += (word == options ? "" : " ") + *word;
        }
    }
    return text;
}

void log_info_formatted_envars_and_args(const std::string& runner,
                                        const std::vector<std::string>& names,
                                        const Environment& env,
                                        const std::vector<std::string>& args) {
    logInfo(formatRunLog(runner, names, env, args));
}

} // namespace hn::cli
