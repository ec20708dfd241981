#pragma once

#include <QString>
#include <optional>

namespace hn::LatestReleaseNotes {

// The newest section of a Markdown changelog: from its first "## " heading
// up to the next one (or the end), trimmed. "###" subheadings stay inside
// their section. Nothing when the text has no "## " heading; never empty
// otherwise, since the section starts with its heading.
std::optional<QString> extract(const QString& changelog);

} // namespace hn::LatestReleaseNotes
