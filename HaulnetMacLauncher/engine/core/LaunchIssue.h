#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace hn {

// Why a launch cannot go on, in a form the user can act on. The model keeps
// at most one; the assistance card shows its title and detail.
enum class LaunchIssue {
    crossover,
    bottle,
    steam,
    game,
    cli,
    microphone,
    steamLogin,
    network,
    version,
    probe,
    storage,
    unexpected,
};

namespace LaunchIssues {

const std::array<LaunchIssue, 12>& allCases();
// The case name exactly ("steamLogin" keeps its capital L).
QString rawValue(LaunchIssue issue);
inline QString id(LaunchIssue issue) {
    return rawValue(issue);
}
// Exact, case-sensitive, untrimmed match of a case name.
std::optional<LaunchIssue> fromRawValue(const QString& text);

// "help.<raw value>.title" and "help.<raw value>.detail".
QString titleKey(LaunchIssue issue);
QString detailKey(LaunchIssue issue);
// Those keys looked up in the saved language.
QString title(LaunchIssue issue);
QString detail(LaunchIssue issue);
// Every title and detail key, so the table check sees keys that are built
// rather than written out.
QStringList localizationKeys();

// The issue that a piece of console text reveals, or nothing. The phrases
// are those haulnet-cli prints, which are English whatever the locale.
std::optional<LaunchIssue> classify(const QString& text);
// The same rules over a text known only by which phrases occur in it (lower case, as
// `classify` compares them with the lower-cased text).
std::optional<LaunchIssue>
classifyBy(const std::function<bool(QLatin1StringView phrase)>& occurs);
// Every phrase the rules look for, lower case, in the rules' order.
std::vector<QLatin1StringView> phrases();

} // namespace LaunchIssues
} // namespace hn
