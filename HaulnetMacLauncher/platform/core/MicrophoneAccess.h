#pragma once

#include <functional>

namespace hn {

// The microphone authorization states the platform reports.
enum class MicrophoneAuthorization { notDetermined, restricted, denied, authorized };

// Microphone access for the multiplayer client's CB radio. On macOS the system asks the
// user once and remembers the answer; this OS has no such gate, so the system layer here
// reports access as authorized. Tests drive every state through FakeMicrophoneAccess.
class MicrophoneAccess {
public:
    virtual ~MicrophoneAccess() = default;

    virtual MicrophoneAuthorization status() const = 0;
    // Asks the user (when the platform does) and calls `completion` with the answer on the
    // thread that asked, later, never from inside this call.
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;

    // The layer of the OS we run on.
    static MicrophoneAccess& system();
};

} // namespace hn
