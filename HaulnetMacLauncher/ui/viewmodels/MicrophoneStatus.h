#pragma once

#include <functional>

namespace hn {

// The audio-capture authorization states, with the platform's numbers.
enum class MicrophoneStatus { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

// Reads the current status; asked anew each time a rule needs it.
using MicrophoneStatusReader = std::function<MicrophoneStatus()>;

} // namespace hn
