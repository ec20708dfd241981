/*
 * Joins the backend and the optional game options into one text and cuts it at blanks.
 */
#include "wine/GameOptions.h"

namespace hn::cli {

std::vector<std::string> gameOptionWords(const Args& args) {
    const std::string text = "-rdevice " + args.rendering_backend + " " + args.game_options.value_or("");
    std::vector<std::string> words;
    std::size_t start = 0;
    // Without game options the text ends in a blank, so start reaches text.size(); substr then
    // gives an empty piece, which is dropped.
    while (start <= text.size()) {
        const std::size_t blank = text.find(' ', start);
        std::string word = text.substr(start, blank == std::string::npos ? blank : blank - start);
        if (!word.empty()) {
            words.push_back(std::move(word));
        }
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    return words;
}

} // namespace hn::cli
