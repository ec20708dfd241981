/*
 * Maps the two update channels to their raw names, titles, help keys and allowed sets, and reads
 * the saved choice. fromRawValue inverts rawValue by trying each of allCases, so a new channel has
 * to be added to both. title, allowed, helpKey and saved test for beta alone and treat the rest as
 * stable.
 */
#include "services/updates/UpdateChannel.h"

#include "engine/l10n/L.h"
#include "engine/l10n/L10n.h"
#include "platform/core/UserDefaults.h"

namespace hn::UpdateChannels {

const std::array<UpdateChannel, 2>& allCases() {
    static constexpr std::array<UpdateChannel, 2> cases{UpdateChannel::stable, UpdateChannel::beta};
    return cases;
}

QString rawValue(UpdateChannel channel) {
    switch (channel) {
    case UpdateChannel::stable:
        return QStringLiteral("stable");
    case UpdateChannel::beta:
        return QStringLiteral("beta");
    }
    return {};
}

std::optional<UpdateChannel> fromRawValue(const QString& text) {
    // The match is exact: "Beta" or an empty text gives nothing.
    for (UpdateChannel channel : allCases())
        if (rawValue(channel) == text)
            return channel;
    return std::nullopt;
}

QString title(UpdateChannel channel) {
    return channel == UpdateChannel::beta ? L(QStringLiteral("channel.beta"))
                                          : L(QStringLiteral("channel.stable"));
}

QSet<QString> allowed(UpdateChannel channel) {
    if (channel == UpdateChannel::beta)
        return {QStringLiteral("beta")};
    // Stable gives an empty set, not one that holds "stable".
    return {};
}

QString helpKey(UpdateChannel channel) {
    return channel == UpdateChannel::beta ? QStringLiteral(HN_TR_KEY("channel.beta.help"))
                                          : QStringLiteral(HN_TR_KEY("channel.stable.help"));
}

UpdateChannel saved(const UserDefaults& defaults) {
    // A missing or unknown saved value falls back to stable.
    return defaults.stringValue(savedKey) == QStringLiteral("beta") ? UpdateChannel::beta
                                                                    : UpdateChannel::stable;
}

} // namespace hn::UpdateChannels
