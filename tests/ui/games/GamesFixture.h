#pragma once

#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "platform/fakes/FakeWorkspace.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/fixtures/games/ScriptedGamesModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/games/GamesViews.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace hn::test {

// The window and the games views over scripted models, a fake microphone and
// a fake workspace. The privacy pane is the macOS one unless a test says
// otherwise, so the workspace road is what runs.
class GamesFixture : public ::testing::Test {
protected:
    void SetUp() override { uiTestApp(); }

    ContentViewModel& window() {
        build();
        return *m_window;
    }
    GamesViews& views() {
        build();
        return *m_views;
    }

    // Ready, not running, ETS2 selected, microphone authorized.
    void makeReady() {
        ScriptedShellModel::State next = shell.state;
        next.ready = true;
        shell.apply(next);
        ScriptedGamesModel::State details = games.state;
        details.checks = ScriptedGamesModel::checksOf({true, true, true, true, true});
        games.apply(details);
    }

    ScriptedShellModel shell;
    ScriptedGamesModel games;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1}}};
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::authorized};
    FakeWorkspace workspace;
    NotificationCenter center;
    // The window's clock; it stands still unless a test moves it.
    std::chrono::steady_clock::time_point now{};
    std::optional<QUrl> privacyPane = MicrophonePrivacyPane::macUrl();

private:
    void build() {
        if (m_window)
            return;
        m_window = std::make_unique<ContentViewModel>(
            shell, defaults, GamesViews::statusReader(microphone), QVariantMap(), center,
            [this] { return now; });
        m_views = std::make_unique<GamesViews>(GamesViews::Services{
            .window = *m_window,
            .details = games,
            .microphone = microphone,
            .workspace = workspace,
            .bundle = Bundle(QStringLiteral("/nonexistent/Haulnet.app")),
            .privacyPane = privacyPane,
        });
    }

    std::unique_ptr<ContentViewModel> m_window;
    std::unique_ptr<GamesViews> m_views;
};

} // namespace hn::test
