/*
 * Checks the order of events in a microphone request, for the system's implementation and for the
 * fake used in tests. The first answers through the event loop, the second only when the test
 * calls answer().
 */
#include "platform/core/MicrophoneAccess.h"

#include "platform/fakes/FakeMicrophoneAccess.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace hn {
namespace {

TEST(MicrophoneAccess, ThisSystemReportsAccessAndGrantsRequestsLater) {
    // QCoreApplication keeps references to argc and argv, so these variables must outlive it and
    // are declared first.
    int argc = 1;
    char name[] = "microphone-tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    MicrophoneAccess& access = MicrophoneAccess::system();
    EXPECT_EQ(access.status(), MicrophoneAuthorization::authorized);
    std::optional<bool> answer;
    access.requestAccess([&](bool granted) { answer = granted; });
    EXPECT_EQ(answer, std::nullopt); // never from inside the call
    QCoreApplication::processEvents();
    EXPECT_EQ(answer, true);
}

TEST(FakeMicrophoneAccess, KeepsRequestsOpenUntilAnsweredAndReportsTheStatusAsked) {
    struct Case {
        bool granted;
        std::optional<MicrophoneAuthorization> statusAfter;
        MicrophoneAuthorization status;
    };
    // Without a statusAfter the status follows the answer. The last row sets them apart: the
    // request is granted, yet the status stays notDetermined.
    const Case cases[] = {
        {true, std::nullopt, MicrophoneAuthorization::authorized},
        {false, std::nullopt, MicrophoneAuthorization::denied},
        {true, MicrophoneAuthorization::notDetermined, MicrophoneAuthorization::notDetermined},
    };
    for (const Case& c : cases) {
        FakeMicrophoneAccess access;
        std::optional<bool> answer;
        access.requestAccess([&](bool granted) { answer = granted; });
        EXPECT_TRUE(access.hasPendingRequest());
        EXPECT_EQ(answer, std::nullopt);
        // Calls the stored handler before returning, so no event loop is needed here.
        access.answer(c.granted, c.statusAfter);
        EXPECT_EQ(answer, c.granted);
        EXPECT_EQ(access.status(), c.status);
        EXPECT_EQ(access.requestCount(), 1);
    }
}

} // namespace
} // namespace hn
