/*
 * Checks how the update channel is read from the stored settings, which extra channels it allows,
 * and how channels and their texts turn into each other. Reading settings falls back to stable for
 * a text it doesn't know, while the plain conversion reports that there is no such channel.
 */
#include "services/updates/UpdateChannel.h"

#include "platform/core/MemoryUserDefaults.h"

#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(UpdateChannelTest, TheStoredTextChoosesBetaOnlyWhenItIsExactlyBeta) {
    struct Case {
        QVariant stored;
        UpdateChannel channel;
    };
    // The match is exact: capitals and a leading space are not forgiven, and a stored boolean
    // doesn't count as a channel.
    const Case cases[] = {
        {QVariant(), UpdateChannel::stable},
        {QStringLiteral("stable"), UpdateChannel::stable},
        {QStringLiteral("beta"), UpdateChannel::beta},
        {QStringLiteral("Beta"), UpdateChannel::stable},
        {QStringLiteral("BETA"), UpdateChannel::stable},
        {QStringLiteral(" beta"), UpdateChannel::stable},
        {QStringLiteral("nightly"), UpdateChannel::stable},
        {true, UpdateChannel::stable},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        // An invalid variant stands for a setting that was never stored, so the key is left out
        // altogether.
        if (c.stored.isValid())
            defaults.setValue(QStringLiteral("updateChannel"), c.stored);
        EXPECT_EQ(UpdateChannels::saved(defaults), c.channel) << c.stored.toString().toStdString();
    }
}

TEST(UpdateChannelTest, OnlyBetaAllowsMoreThanTheDefaultChannel) {
    // The empty set adds nothing to the default channel.
    EXPECT_EQ(UpdateChannels::allowed(UpdateChannel::stable), QSet<QString>());
    EXPECT_EQ(UpdateChannels::allowed(UpdateChannel::beta), QSet<QString>{QStringLiteral("beta")});
}

TEST(UpdateChannelTest, RawValuesGoBothWaysAndNothingElseIsAChannel) {
    // An ASSERT, because the next line reads the first element.
    ASSERT_EQ(UpdateChannels::allCases().size(), 2u);
    EXPECT_EQ(UpdateChannels::allCases()[0], UpdateChannel::stable);
    for (UpdateChannel channel : UpdateChannels::allCases())
        EXPECT_EQ(UpdateChannels::fromRawValue(UpdateChannels::rawValue(channel)), channel);
    for (const char* text : {"", "Stable", "beta ", "alpha"})
        EXPECT_FALSE(UpdateChannels::fromRawValue(QString::fromLatin1(text))) << text;
}

} // namespace
} // namespace hn
