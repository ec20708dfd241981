#include "archive/LinkWalk.h"

#include <gtest/gtest.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace hn::cli {
namespace {

// Links as an archive lists them, walked one after another as the check walks them: from the
// link's folder, its target, the link itself followed.
struct Links {
    std::unordered_map<std::string, std::string> targets;
    std::vector<std::string> order;

    void add(const std::string& path, const std::string& target) {
        targets.emplace(path, target);
        order.push_back(path);
    }
};

// Each link is followed once: archives of many long chains, or of many links to one link,
// cost a few lookups per link, not one walk of the rest of the chain from each of its links.
TEST(LinkWalk, EveryLinkIsFollowedOnceWhateverLeadsThroughIt) {
    Links chains;
    for (int chain = 0; chain < 4999; ++chain) {
        for (int i = 0; i < LinkWalk::maxLinks; ++i) {
            const std::string name = "c" + std::to_string(chain) + "/l";
            chains.add(name + std::to_string(i),
                       i + 1 < LinkWalk::maxLinks ? "l" + std::to_string(i + 1) : "../file");
        }
    }
    Links toOne;
    toOne.add("d/last", "../file");
    for (int i = 0; i < 199'959; ++i) {
        toOne.add("l" + std::to_string(i), "d/last");
    }
    for (const Links* links : {&chains, &toOne}) {
        LinkWalk walk([links](const std::string& path) -> std::optional<std::string> {
            const auto it = links->targets.find(path);
            return it != links->targets.end() ? std::optional<std::string>(it->second)
                                              : std::nullopt;
        });
        for (const std::string& path : links->order) {
            const std::size_t slash = path.rfind('/');
            const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
            ASSERT_EQ(walk.walk(folder, links->targets.at(path), 1), LinkWalk::End::beneath)
                << path;
        }
        EXPECT_LE(walk.lookups(), 4 * links->order.size());
    }
}

// What is remembered of a link is where it leads, so the bounds of one walk still count every
// link and byte of the chains it goes through.
TEST(LinkWalk, ARememberedLinkCountsItsWholeChainInEveryWalk) {
    std::unordered_map<std::string, std::string> targets;
    for (int i = 0; i < 60; ++i) {
        targets["l" + std::to_string(i)] = i + 1 < 60 ? "l" + std::to_string(i + 1) : "file";
    }
    targets["long"] = std::string(3000, 'a');
    targets["grows"] = "long/" + std::string(1200, 'b');
    LinkWalk walk([&targets](const std::string& path) -> std::optional<std::string> {
        const auto it = targets.find(path);
        return it != targets.end() ? std::optional<std::string>(it->second) : std::nullopt;
    });
    const struct {
        std::string target;
        LinkWalk::End end;
    } cases[] = {
        // l20 ... l59: the walked link and 40 more, one past the bound.
        {"l20", LinkWalk::End::loop},      {"l21", LinkWalk::End::beneath},
        {"l20", LinkWalk::End::loop},      {"l0", LinkWalk::End::loop},
        {"l59", LinkWalk::End::beneath},   {"long", LinkWalk::End::beneath},
        {"grows", LinkWalk::End::tooLong}, {"long/../grows", LinkWalk::End::tooLong},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(walk.walk({}, c.target, 1), c.end) << c.target;
    }
}

} // namespace
} // namespace hn::cli
