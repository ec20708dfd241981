/*
 * Turns console text into at most one launch issue, and turns an issue into the localization keys
 * of its help text. classify lower-cases the text and passes a containment test to classifyBy,
 * which walks the ordered rule table; phrases lists that table's search strings. Both the help
 * keys and the parsing of a name rest on rawValue, so changing a name there changes the keys as
 * well.
 */
#include "engine/core/LaunchIssue.h"

#include "engine/l10n/L.h"

namespace hn::LaunchIssues {
namespace {

// Phrases must be written in lower case: classify compares them with lower-cased text, so a
// capital letter here would never match.
struct Rule {
    QLatin1StringView phrase;
    QLatin1StringView alsoPhrase; // empty: the first phrase alone decides
    LaunchIssue issue;
};

// Tried in order; the first rule whose phrases all occur decides.
constexpr std::array<Rule, 10> rules{{
    {QLatin1StringView("unsupported game version"), {}, LaunchIssue::version},
    {QLatin1StringView("game version mismatch"), {}, LaunchIssue::version},
    {QLatin1StringView("unable to find logged in steam user"), {}, LaunchIssue::steamLogin},
    // haulnet-cli's countdown: "Waiting <n> seconds for Steam to start up".
    {QLatin1StringView("waiting"), QLatin1StringView("for steam to start up"),
     LaunchIssue::steamLogin},
    {QLatin1StringView("connectionerror"), {}, LaunchIssue::network},
    {QLatin1StringView("failed to download"), {}, LaunchIssue::network},
    {QLatin1StringView("sslerror"), {}, LaunchIssue::network},
    {QLatin1StringView("http error"), {}, LaunchIssue::network},
    {QLatin1StringView("permission denied"), {}, LaunchIssue::storage},
    {QLatin1StringView("no space left on device"), {}, LaunchIssue::storage},
}};

// For steamLogin and ".title" this gives "help.steamLogin.title".
QString helpKey(LaunchIssue issue, const char* suffix) {
    return QStringLiteral("help.") + rawValue(issue) + QLatin1String(suffix);
}

} // namespace

// fromRawValue and localizationKeys walk this list, so a case left out of it would neither parse
// nor have its keys listed.
const std::array<LaunchIssue, 12>& allCases() {
    static constexpr std::array<LaunchIssue, 12> cases{
        LaunchIssue::crossover,  LaunchIssue::bottle,  LaunchIssue::steam,
        LaunchIssue::game,       LaunchIssue::cli,     LaunchIssue::microphone,
        LaunchIssue::steamLogin, LaunchIssue::network, LaunchIssue::version,
        LaunchIssue::probe,      LaunchIssue::storage, LaunchIssue::unexpected,
    };
    return cases;
}

QString rawValue(LaunchIssue issue) {
    switch (issue) {
    case LaunchIssue::crossover:
        return QStringLiteral("crossover");
    case LaunchIssue::bottle:
        return QStringLiteral("bottle");
    case LaunchIssue::steam:
        return QStringLiteral("steam");
    case LaunchIssue::game:
        return QStringLiteral("game");
    case LaunchIssue::cli:
        return QStringLiteral("cli");
    case LaunchIssue::microphone:
        return QStringLiteral("microphone");
    case LaunchIssue::steamLogin:
        return QStringLiteral("steamLogin");
    case LaunchIssue::network:
        return QStringLiteral("network");
    case LaunchIssue::version:
        return QStringLiteral("version");
    case LaunchIssue::probe:
        return QStringLiteral("probe");
    case LaunchIssue::storage:
        return QStringLiteral("storage");
    case LaunchIssue::unexpected:
        return QStringLiteral("unexpected");
    }
    // Reached only by a value outside the enumeration. No listed case has an empty name, so
    // fromRawValue finds nothing for empty text.
    return {};
}

std::optional<LaunchIssue> fromRawValue(const QString& text) {
    for (LaunchIssue issue : allCases())
        if (rawValue(issue) == text)
            return issue;
    return std::nullopt;
}

QString titleKey(LaunchIssue issue) {
    return helpKey(issue, ".title");
}
QString detailKey(LaunchIssue issue) {
    return helpKey(issue, ".detail");
}
QString title(LaunchIssue issue) {
    return L(titleKey(issue));
}
QString detail(LaunchIssue issue) {
    return L(detailKey(issue));
}

QStringList localizationKeys() {
    QStringList keys;
    for (LaunchIssue issue : allCases())
        keys << titleKey(issue) << detailKey(issue);
    return keys;
}

std::optional<LaunchIssue> classify(const QString& text) {
    const QString lowered = text.toLower();
    // The lambda refers to the local lowered text, which works because classifyBy calls it only
    // before returning.
    return classifyBy([&](QLatin1StringView phrase) { return lowered.contains(phrase); });
}

std::optional<LaunchIssue>
classifyBy(const std::function<bool(QLatin1StringView phrase)>& occurs) {
    // Order matters when several phrases occur: text with both "failed to download" and
    // "permission denied" gives network, because that rule stands earlier.
    for (const Rule& rule : rules) {
        if (!occurs(rule.phrase))
            continue;
        // The two phrases may occur anywhere and in either order. "Waiting 5 seconds for Steam to
        // start up" has both and gives steamLogin; "waiting" alone moves on to the next rule.
        if (rule.alsoPhrase.isEmpty() || occurs(rule.alsoPhrase))
            return rule.issue;
    }
    return std::nullopt;
}

// The ten rules give eleven entries, as one has a second phrase. The views point at string
// literals, so they stay valid after the vector is gone.
std::vector<QLatin1StringView> phrases() {
    std::vector<QLatin1StringView> all;
    for (const Rule& rule : rules) {
        all.push_back(rule.phrase);
        if (!rule.alsoPhrase.isEmpty())
            all.push_back(rule.alsoPhrase);
    }
    return all;
}

} // namespace hn::LaunchIssues
