#pragma once

#include "platform/core/MicrophoneAccess.h"

#include <optional>
#include <vector>

namespace hn {

// A microphone gate the test controls: any status, and requests that stay open until the
// test answers them, so a test can act while the system's question is still on screen.
class FakeMicrophoneAccess : public MicrophoneAccess {
public:
    explicit FakeMicrophoneAccess(
        MicrophoneAuthorization status = MicrophoneAuthorization::notDetermined)
        : m_status(status) {}

    MicrophoneAuthorization status() const override { return m_status; }
    void setStatus(MicrophoneAuthorization status) { m_status = status; }

    void requestAccess(std::function<void(bool granted)> completion) override {
        ++m_requests;
        m_pending.push_back(std::move(completion));
    }

    int requestCount() const { return m_requests; }
    bool hasPendingRequest() const { return !m_pending.empty(); }

    // Answers the oldest open request. `statusAfter` is what status() reports from then
    // on; by default it follows the answer. A platform may keep answering notDetermined
    // after a grant, and tests need to say so.
    void answer(bool granted, std::optional<MicrophoneAuthorization> statusAfter = std::nullopt) {
        if (m_pending.empty())
            return;
        auto completion = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
        m_status = statusAfter.value_or(granted ? MicrophoneAuthorization::authorized
                                                : MicrophoneAuthorization::denied);
        completion(granted);
    }

private:
    MicrophoneAuthorization m_status;
    int m_requests = 0;
    std::vector<std::function<void(bool)>> m_pending;
};

} // namespace hn
