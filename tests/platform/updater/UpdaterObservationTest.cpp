/*
 * Checks the contract between an updater and its observers, and the way a refused check ends a
 * cycle, both on the fake updater. The first test runs the same sequence of changes through two
 * observable states, with lambdas choosing the state. The second connects a recording delegate to
 * a controller made by the fake factory and runs its gate with and without a refusal.
 */
#include "platform/core/Updater.h"
#include "platform/fakes/FakeUpdater.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace hn {
namespace {

// The driver mirrors both states from the moment it subscribes, so it must see the value it
// subscribed to and then each change, and nothing once its own object is gone.
TEST(UpdaterObservation, DeliversTheCurrentValueThenEveryChangeWhileTheContextLives) {
    struct Case {
        const char* state;
        // Subscribing goes through the Updater interface, while the setter below needs the fake,
        // which alone can be told to change.
        std::function<QMetaObject::Connection(Updater&, QObject*, std::function<void(bool)>)>
            observe;
        std::function<void(FakeUpdater&, bool)> set;
    };
    const Case cases[] = {
        {"can check",
         [](Updater& u, QObject* c, std::function<void(bool)> o) {
             return u.observeCanCheckForUpdates(c, std::move(o));
         },
         [](FakeUpdater& u, bool v) { u.setCanCheck(v); }},
        {"session in progress",
         [](Updater& u, QObject* c, std::function<void(bool)> o) {
             return u.observeSessionInProgress(c, std::move(o));
         },
         [](FakeUpdater& u, bool v) { u.setSessionInProgress(v); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        FakeUpdater updater;
        // Set before subscribing, so the first value seen must be the one held at that moment.
        c.set(updater, true);
        std::vector<bool> seen;
        auto context = std::make_unique<QObject>();
        c.observe(updater, context.get(), [&](bool value) { seen.push_back(value); });
        c.set(updater, false);
        c.set(updater, true);
        // The returned connection was not kept, so destroying the context is what ends the
        // subscription; the false set after it must not be recorded.
        context.reset();
        c.set(updater, false);
        EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    }
}

TEST(FakeUpdaterController, EndsTheCycleWithTheGatesRefusal) {
    // Answers the gate at once with whatever refusal holds and records how cycles end; the other
    // callbacks are required by the interface and do nothing here.
    struct Delegate : UpdaterDelegate {
        std::optional<UpdaterError> refusal;
        std::vector<std::optional<UpdaterError>> finished;
        void mayCheck(CheckAnswer answer) override { answer(refusal); }
        bool mayRelaunch() override { return false; }
        QSet<QString> channelsToOffer() override { return {}; }
        void updateFound(const UpdateItem&) override {}
        void downloadStarting() override {}
        void downloadFinished() override {}
        void extractionStarting() override {}
        void installStarting() override {}
        void downloadCancelled() override {}
        void updateAborted(const UpdaterError&) override {}
        void updateCycleFinished(const std::optional<UpdaterError>& error) override {
            finished.push_back(error);
        }
    } delegate;
    FakeUpdaterFactory factory;
    auto controller = factory.function()(delegate);
    // The test drives the controller through last(), so it must be the very object that was
    // returned, and controller has to stay in scope meanwhile.
    ASSERT_EQ(factory.last(), controller.get());

    // With no refusal the gate lets the check pass, and passing it does not end the cycle.
    EXPECT_EQ(factory.last()->runGate(), std::nullopt);
    EXPECT_TRUE(delegate.finished.empty());

    delegate.refusal = UpdaterError{"Haulnet.Updates", 1, "wait"};
    EXPECT_EQ(factory.last()->runGate(), delegate.refusal);
    // One report, not two: the refusal is returned to the caller and also given to the delegate
    // once.
    ASSERT_EQ(delegate.finished.size(), 1u);
    EXPECT_EQ(delegate.finished.front(), delegate.refusal);
}

} // namespace
} // namespace hn
