#pragma once

#include "engine/l10n/AppLanguage.h"

#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace hn {

class Bundle;

// The release notes as the update page shows them: the newest section of the
// changelog of the interface language, one row per line.
namespace ReleaseNotesText {

// Changelogs larger than this are not ours; they show as unavailable.
inline constexpr qint64 maximumBytes = 1 << 20;

// The changelog resource of `language`, below the bundle's resources.
QString resourcePath(const Bundle& bundle, AppLanguage language);

// The newest section of that changelog, or the text of "center.notes.unavailable"
// when the resource is missing, too large, not UTF-8 or has no "## " section.
QString load(const Bundle& bundle, AppLanguage language);

// One row of the notes: {"kind": "spacer" | "heading" | "paragraph", "text",
// "large"}. An empty line is a spacer; a line starting with "#" a heading
// (without its leading number signs and spaces, shown as it is; "large"
// unless it starts with "###"); any other line a paragraph of Markdown, a
// leading "- " shown as "• ". A paragraph also has "links": one {"text",
// "href", "start", "end"} per link, in reading order, where start and end
// are the link's place in the paragraph's shown text.
QVariantMap row(const QString& line);
QVariantList rows(const QString& notes);

} // namespace ReleaseNotesText
} // namespace hn
