#include "archive/LinkWalk.h"

#include <vector>

namespace hn::cli {
namespace {

bool isAbsolute(std::string_view path) {
    return !path.empty() && path.front() == '/';
}

// Calls visit for every non-empty component of `path`, in order, until it returns false.
template <typename Visit> bool forEachComponent(std::string_view path, Visit&& visit) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        if (end > start && !visit(path.substr(start, end - start))) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

} // namespace

// The folders walked so far, as one path that grows and shrinks at its end.
class LinkWalk::Walked {
public:
    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    void enter(std::string_view part) {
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
    void assign(std::string_view path) {
        path_.clear();
        starts_.clear();
        forEachComponent(path, [this](std::string_view part) {
            enter(part);
            return true;
        });
    }

private:
    std::string path_;
    std::vector<std::size_t> starts_;
};

LinkWalk::End LinkWalk::walk(const std::filesystem::path& from, const std::string& path,
                             int followed) {
    if (path.empty() || isAbsolute(path)) {
        return End::outside;
    }
    const std::string start = from.generic_string();
    std::size_t bytes = path.size() + 1 + start.size() + 1;
    if (bytes > maxBytes) {
        return End::tooLong;
    }
    Walked walked;
    walked.assign(start);
    int links = followed;
    bool cut = false;
    return follow(walked, path, links, bytes, followed, cut);
}

// Walks `path` on from `walked`, adding the links followed and the bytes spliced in; `cut`
// is set when a chain was given up for its depth, so that what depends on it is not kept.
LinkWalk::End LinkWalk::follow(Walked& walked, std::string_view path, int& links,
                               std::size_t& bytes, int depth, bool& cut) {
    End end = End::beneath;
    forEachComponent(path, [&](std::string_view part) {
        if (part == ".") {
            return true;
        }
        if (part == "..") {
            if (walked.empty()) {
                end = End::outside;
                return false;
            }
            walked.leave();
            return true;
        }
        walked.enter(part);
        lookedUp_ += walked.path().size();
        if (lookedUp_ > maxLookupBytes) {
            end = End::tooMuch;
            return false;
        }
        ++lookups_;
        const std::optional<std::string> target = lookup_(walked.path());
        if (!target) {
            return true;
        }
        const Followed link = followLink(walked.path(), *target, depth);
        links += link.links;
        bytes += link.bytes;
        cut = cut || link.cut;
        if (link.end != End::beneath) {
            end = link.end;
        } else if (links > maxLinks) {
            end = End::loop;
        } else if (bytes > maxBytes) {
            end = End::tooLong;
        } else {
            walked.assign(link.path);
            return true;
        }
        return false;
    });
    return end;
}

LinkWalk::Followed LinkWalk::followLink(const std::string& at, const std::string& target,
                                        int depth) {
    if (const auto known = known_.find(at); known != known_.end()) {
        return known->second;
    }
    // Each level adds a link, so a chain this deep is past the bound whatever it leads to;
    // that is known only for the walk that got here, so it is not kept.
    if (depth >= maxLinks) {
        return {End::loop, {}, maxLinks + 1, 0, true};
    }
    if (target.empty() || isAbsolute(target)) {
        return known_[at] = {End::outside, {}, 1, target.size() + 1, false};
    }
    // A link met again while it is being followed leads through itself.
    known_[at] = {End::loop, {}, maxLinks + 1, 0, false};
    Walked walked;
    walked.assign(at);
    walked.leave(); // the target is read from the link's own folder
    Followed link{End::beneath, {}, 1, target.size() + 1, false};
    if (link.bytes > maxBytes) {
        link.end = End::tooLong;
    } else {
        link.end = follow(walked, target, link.links, link.bytes, depth + 1, link.cut);
    }
    if (link.end == End::beneath) {
        link.path = walked.path();
    }
    if (link.cut) {
        known_.erase(at);
    } else {
        known_[at] = link;
    }
    return link;
}

} // namespace hn::cli
