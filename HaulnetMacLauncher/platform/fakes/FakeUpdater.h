#pragma once

#include "platform/core/Updater.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace hn {

// An updater whose states the test sets; it counts what the program asked of it.
class FakeUpdater final : public Updater {
public:
    bool canCheckForUpdates() const override { return m_canCheck; }
    bool sessionInProgress() const override { return m_sessionInProgress; }
    bool automaticallyChecksForUpdates() const override { return m_automatic; }

    void setAutomaticallyChecksForUpdates(bool enabled) override {
        ++automaticWrites;
        if (m_automatic == enabled)
            return;
        m_automatic = enabled;
        emit automaticallyChecksForUpdatesChanged(enabled);
    }
    void resetUpdateCycleAfterShortDelay() override { ++resets; }

    // Changes a state as the real updater would, signalling only a change.
    void setCanCheck(bool canCheck) {
        if (m_canCheck == canCheck)
            return;
        m_canCheck = canCheck;
        emit canCheckForUpdatesChanged(canCheck);
    }
    void setSessionInProgress(bool inProgress) {
        if (m_sessionInProgress == inProgress)
            return;
        m_sessionInProgress = inProgress;
        emit sessionInProgressChanged(inProgress);
    }
    // Sets the stored setting without counting it as the program's write.
    void storeAutomatic(bool enabled) { m_automatic = enabled; }

    int automaticWrites = 0;
    int resets = 0;

private:
    bool m_canCheck = false;
    bool m_sessionInProgress = false;
    bool m_automatic = false;
};

// A controller that records its start and the user's checks; the test plays the updater's
// side by calling the delegate through it.
class FakeUpdaterController final : public UpdaterController {
public:
    explicit FakeUpdaterController(UpdaterDelegate& delegate) : m_delegate(delegate) {}

    void startUpdater() override { ++starts; }
    void checkForUpdates() override { ++checks; }
    Updater& updater() override { return fake; }

    UpdaterDelegate& delegate() { return m_delegate; }

    // Plays one check as the real updater does: asks the gate, runs the event loop until it
    // has answered, and on a refusal ends the cycle with that error. Returns the gate's answer.
    std::optional<UpdaterError> runGate() {
        auto refusal = askGate(m_delegate);
        if (refusal)
            m_delegate.updateCycleFinished(refusal);
        return refusal;
    }

    // The gate's answer, waited for in the event loop. The bound only keeps a broken test
    // from hanging; an unanswered gate is a refusal that says so.
    static std::optional<UpdaterError> askGate(UpdaterDelegate& delegate) {
        std::optional<std::optional<UpdaterError>> answer;
        delegate.mayCheck([&answer](std::optional<UpdaterError> refusal) { answer = refusal; });
        const QDeadlineTimer bound(std::chrono::minutes(1));
        while (!answer && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return answer.value_or(UpdaterError{QStringLiteral("FakeUpdater"), 0,
                                            QStringLiteral("the gate never answered")});
    }

    // Plays a whole successful cycle up to the install, phase by phase.
    void runInstallCycle(const UpdateItem& item) {
        m_delegate.updateFound(item);
        m_delegate.downloadStarting();
        m_delegate.downloadFinished();
        m_delegate.extractionStarting();
        m_delegate.installStarting();
        m_delegate.updateCycleFinished(std::nullopt);
    }

    FakeUpdater fake;
    int starts = 0;
    int checks = 0;

private:
    UpdaterDelegate& m_delegate;
};

// Hands the program fake controllers and keeps a pointer to each for the test; the
// controllers belong to whoever asked for them.
class FakeUpdaterFactory {
public:
    UpdaterControllerFactory function() {
        return [this](UpdaterDelegate& delegate) {
            auto controller = std::make_unique<FakeUpdaterController>(delegate);
            made.push_back(controller.get());
            return std::unique_ptr<UpdaterController>(std::move(controller));
        };
    }

    // The last controller made, or null.
    FakeUpdaterController* last() const { return made.empty() ? nullptr : made.back(); }

    std::vector<FakeUpdaterController*> made;
};

} // namespace hn
