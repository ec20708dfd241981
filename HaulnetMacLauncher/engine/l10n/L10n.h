#pragma once

#include "engine/l10n/AppLanguage.h"
#include "platform/core/Bundle.h"

#include <QString>
#include <QVariantList>
#include <optional>

// Marks a string literal as a localization key where the key is written down
// but looked up elsewhere (a table of keys, a stored message). It expands to
// the literal itself.
#define HN_TR_KEY(key) key

namespace hn::L10n {

// Localization keys and the tables.
//
// Keys are dotted identifiers ("group.name") or whole Hungarian sentences of
// the interface. Every key the program uses must be in the three tables
// Resources/{en,de,hu}.lproj/Localizable.json (a JSON object from key to
// text); a test scans the sources (*.cpp, *.h, *.qml under
// HaulnetMacLauncher/) and fails when a table lacks a key. It finds a key
// when one string literal is the first argument of
//   - a call of L (also hn::L, or obj.L in QML),
//   - LocalizedMessage: a constructor call, a declaration with a name, or
//     LocalizedMessage::make,
//   - the HN_TR_KEY marker;
// QStringLiteral around the literal is fine, adjacent literals are not.
// A key built at run time or passed on in a variable is not seen: write each
// possible key once inside HN_TR_KEY where it is chosen, or, for a family of
// keys computed from an enumeration, give the test a function that lists
// them (like LaunchIssues::localizationKeys).

// An entry whose text is this counts as missing.
inline const QString missingSentinel = QStringLiteral("__MISSING_LOCALIZATION__");

// Localization tables are small; a larger file is treated as missing.
inline constexpr qint64 maximumTableSize = 4 * 1024 * 1024;

// The bundle whose tables the calls without a bundle argument use (L,
// LocalizedMessage): Bundle::main() unless replaced. Tests point it at a
// folder of their own; nothing replaces it in the program.
Bundle defaultBundle();
void setDefaultBundle(std::optional<Bundle> bundle); // nothing: Bundle::main() again

// Where the table of `language` lives in `bundle`.
QString tablePath(const Bundle& bundle, AppLanguage language);

// The entry of `key` in the table of `language`, or nothing when the folder,
// the table or the entry is missing, the table is unusable, or the entry is
// the sentinel.
std::optional<QString> lookup(const QString& key, AppLanguage language, const Bundle& bundle);

// The text of `key`: from `language`, else from English, else the key
// itself; with arguments, that text filled in as a printf-style format (see
// PrintfFormatter), without, returned unchanged ("%" signs stay).
QString text(const QString& key, AppLanguage language, const QVariantList& arguments,
             const Bundle& bundle);
QString text(const QString& key, AppLanguage language, const QVariantList& arguments = {});
// In the language saved in the standard user defaults at this moment, from
// defaultBundle().
QString text(const QString& key, const QVariantList& arguments);
QString text(const QString& key);

} // namespace hn::L10n
