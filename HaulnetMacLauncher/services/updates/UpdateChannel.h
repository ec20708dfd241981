#pragma once

#include <QSet>
#include <QString>
#include <array>
#include <optional>

namespace hn {

class UserDefaults;

// The release channel the user follows. The default channel of the feed is
// offered on both; beta adds the items marked "beta".
enum class UpdateChannel { stable, beta };

namespace UpdateChannels {

// Where the chosen channel's raw value is stored.
inline const QString savedKey = QStringLiteral("updateChannel");

const std::array<UpdateChannel, 2>& allCases();
QString rawValue(UpdateChannel channel);
inline QString id(UpdateChannel channel) {
    return rawValue(channel);
}
// "stable" or "beta" exactly; anything else gives nothing.
std::optional<UpdateChannel> fromRawValue(const QString& text);
// The channel's name in the saved language ("channel." + raw value).
QString title(UpdateChannel channel);
// The channel names the updater may offer besides its default channel.
QSet<QString> allowed(UpdateChannel channel);
// The help line of the channel ("channel.<raw value>.help").
QString helpKey(UpdateChannel channel);
// The stored choice: exactly "beta" is the beta channel; nothing stored, or
// any other text (a capitalised "Beta" too), is stable.
UpdateChannel saved(const UserDefaults& defaults);

} // namespace UpdateChannels
} // namespace hn
