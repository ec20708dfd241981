#pragma once

#include <QString>
#include <array>
#include <optional>

namespace hn {

// The stage of one launch attempt. The first five are running stages of the
// open session; the last four end a session.
enum class LaunchStage {
    checking,
    steam,
    updating,
    starting,
    playing,
    finished,
    failed,
    cancelled,
    interrupted
};

namespace LaunchStages {

const std::array<LaunchStage, 9>& allCases();
// The case name: also the stage's JSON form.
QString rawValue(LaunchStage stage);
// Exact, case-sensitive match of a raw value; anything else gives nothing.
std::optional<LaunchStage> fromRawValue(const QString& text);
bool isRunning(LaunchStage stage);
// The localized name, from the key "stage." and the raw value.
QString title(LaunchStage stage);

} // namespace LaunchStages
} // namespace hn
