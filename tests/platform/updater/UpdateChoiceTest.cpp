/*
 * Checks in one table which feed item UpdateChoice::best picks from a list, given the running
 * build and the channels that are allowed besides the default one.
 */
#include "platform/update/UpdateChoice.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

// An empty channel stands for the default channel; the other fields play no part in these cases.
UpdateItem item(const char* version, const char* channel = "") {
    UpdateItem result;
    result.version = QString::fromLatin1(version);
    result.channel = QString::fromLatin1(channel);
    return result;
}

TEST(UpdateChoice, OffersTheNewestItemOfAnAllowedChannelNewerThanTheRunningBuild) {
    struct Case {
        const char* name;
        std::vector<UpdateItem> items;
        QSet<QString> allowed;
        std::optional<QString> chosen; // version
    };
    const QSet<QString> beta{QStringLiteral("beta")};
    // The running build is 5 in each case, so an item with version 5 is not newer and gives no
    // choice.
    const Case cases[] = {
        {"none newer", {item("5"), item("4")}, {}, std::nullopt},
        {"the newest of several, whatever their order",
         {item("6"), item("8"), item("7")},
         {},
         QStringLiteral("8")},
        {"a beta item is skipped on the default channel",
         {item("6"), item("9", "beta")},
         {},
         QStringLiteral("6")},
        {"a beta item is offered when beta is allowed",
         {item("6"), item("9", "beta")},
         beta,
         QStringLiteral("9")},
        {"an unknown channel is never offered", {item("9", "nightly")}, beta, std::nullopt},
        {"the default channel stays offered beside beta",
         {item("9"), item("7", "beta")},
         beta,
         QStringLiteral("9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto chosen = UpdateChoice::best(c.items, QStringLiteral("5"), c.allowed);
        // Reduces the chosen item to its version, so that "nothing chosen" and "the wrong one" are
        // caught by the same comparison.
        EXPECT_EQ(chosen ? std::optional(chosen->version) : std::nullopt, c.chosen);
    }
}

} // namespace
} // namespace hn
