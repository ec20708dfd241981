/*
 * Reports the microphone as authorized and answers each request with true, through one shared
 * object that is created on first use.
 */
#include "platform/core/MicrophoneAccess.h"

#include <QCoreApplication>
#include <QTimer>

namespace hn {
namespace {

class OpenMicrophoneAccess : public MicrophoneAccess {
public:
    MicrophoneAuthorization status() const override { return MicrophoneAuthorization::authorized; }
    void requestAccess(std::function<void(bool granted)> completion) override {
        // The zero timer goes through the event loop, so requestAccess returns first.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [completion = std::move(completion)] { completion(true); });
    }
};

} // namespace

MicrophoneAccess& MicrophoneAccess::system() {
    static OpenMicrophoneAccess access;
    return access;
}

} // namespace hn
