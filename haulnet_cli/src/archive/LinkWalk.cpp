#include "archive/LinkWalk.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace hn::cli {
namespace {

// The components still to walk, the next one last, and how many bytes were ever put in.
class Pending {
public:
    // False once the whole walk would pass the system's bound.
    bool add(std::string_view path) {
        bytes_ += path.size() + 1;
        const std::size_t first = parts_.size();
        std::size_t start = 0;
        while (start <= path.size()) {
            std::size_t end = path.find('/', start);
            if (end == std::string_view::npos) {
                end = path.size();
            }
            if (end > start) {
                parts_.emplace_back(path.substr(start, end - start));
            }
            start = end + 1;
        }
        std::reverse(parts_.begin() + static_cast<std::ptrdiff_t>(first), parts_.end());
        return bytes_ <= LinkWalk::maxBytes;
    }
    bool empty() const { return parts_.empty(); }
    std::string next() {
        std::string part = std::move(parts_.back());
        parts_.pop_back();
        return part;
    }

private:
    std::vector<std::string> parts_;
    std::size_t bytes_ = 0;
};

// The folders walked so far, as one path that grows and shrinks at its end.
class Walked {
public:
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    void enter(const std::string& part) {
        starts_.push_back(path_.size());
        if (!path_.empty()) {
            path_ += '/';
        }
        path_ += part;
    }
    void leave() {
        path_.resize(starts_.back());
        starts_.pop_back();
    }

private:
    std::string path_;
    std::vector<std::size_t> starts_;
};

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

} // namespace

LinkWalk::End LinkWalk::walk(const std::filesystem::path& from, const std::string& path,
                             int followed) {
    if (path.empty() || isAbsolute(path)) {
        return End::outside;
    }
    Pending pending;
    if (!pending.add(path) || !pending.add(from.generic_string())) {
        return End::tooLong;
    }
    Walked walked;
    int links = followed;
    while (!pending.empty()) {
        const std::string part = pending.next();
        if (part == ".") {
            continue;
        }
        if (part == "..") {
            if (walked.empty()) {
                return End::outside;
            }
            walked.leave();
            continue;
        }
        walked.enter(part);
        lookedUp_ += walked.path().size();
        if (lookedUp_ > maxLookupBytes) {
            return End::tooMuch;
        }
        const std::optional<std::string> target = lookup_(walked.path());
        if (!target) {
            continue;
        }
        // The target is read from the link's own folder.
        walked.leave();
        if (++links > maxLinks) {
            return End::loop;
        }
        if (target->empty() || isAbsolute(*target)) {
            return End::outside;
        }
        if (!pending.add(*target)) {
            return End::tooLong;
        }
    }
    return End::beneath;
}

} // namespace hn::cli
