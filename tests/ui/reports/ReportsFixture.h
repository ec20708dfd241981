#pragma once

#include "engine/l10n/L10n.h"
#include "engine/session/SessionActivity.h"
#include "kit/BuildPaths.h"
#include "platform/core/Bundle.h"
#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakePanels.h"
#include "platform/fakes/FakeWorkspace.h"
#include "services/reports/ReportDeliveryError.h"
#include "support/QtEventLoop.h"
#include "ui/app/NotificationCenter.h"
#include "ui/fixtures/ScriptedShellModel.h"
#include "ui/support/UiTestApp.h"
#include "ui/viewmodels/ContentViewModel.h"
#include "ui/viewmodels/reports/ReportsViews.h"

#include <QPromise>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <list>
#include <memory>

namespace hn::test {

// The report service as the sheet sees it: every send is recorded and waits
// until the test answers it.
class ScriptedReportService {
public:
    struct Send {
        QUuid id;
        QString text;
    };

    bool enabled = true;
    QList<Send> sends;

    ReportSender sender() {
        return {
            .enabled = enabled,
            .recipient = QStringLiteral("reports@haulnet.example"),
            .send =
                [this](const QUuid& id, const QString& text) {
                    sends << Send{id, text};
                    m_open.emplace_back();
                    m_open.back().start();
                    return m_open.back().future();
                },
        };
    }

    // Answers the oldest open send.
    void accept() {
        auto& promise = m_open.front();
        promise.addResult(
            ReportDelivery::Receipt{QStringLiteral("accepted"), sends.constFirst().id});
        promise.finish();
        m_open.pop_front();
    }
    void refuse() {
        auto& promise = m_open.front();
        promise.setException(std::make_exception_ptr(ReportDeliveryError(
            ReportDeliveryError::Kind::badServerResponse, QStringLiteral("answered 503"))));
        promise.finish();
        m_open.pop_front();
    }
    bool waiting() const { return !m_open.empty(); }

private:
    std::list<QPromise<ReportDelivery::Receipt>> m_open;
};

// The window's view model and the support views over a scripted shell, a
// real session recorder on an in-memory store with a clock the test moves,
// fake panels and workspace, and a scripted report service. Texts come from
// the tables this build made, so a formatted text is compared as shown.
class ReportsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        uiTestApp();
        L10n::setDefaultBundle(
            Bundle(QString::fromStdString(hn::testkit::BuildPaths::bundleDir())));
    }
    void TearDown() override { L10n::setDefaultBundle(std::nullopt); }

    ContentViewModel& window() {
        build();
        return *m_window;
    }
    ReportsViews& views() {
        build();
        return *m_views;
    }
    ActivityPanelModel& card() { return *views().activity(); }

    // A launch of ETS2 that started at `start`; none of its times set yet.
    void begin(const QDateTime& start) { activity.begin(GameKind::ets2, start); }
    // A launch that failed at once and whose failure was captured.
    void failedLaunch() {
        begin(now);
        activity.append(QStringLiteral("** ERROR **  Steam is not running\n"));
        activity.finish(LaunchStage::failed, QStringLiteral("steam"), now.addSecs(20));
        activity.capture(QStringLiteral("launch_failed"));
    }
    // Runs the event loop until the sheet model is no longer busy.
    static bool settled(const std::function<bool()>& busy) {
        return spinUntil([&] { return !busy(); });
    }

    QDateTime now = QDateTime(QDate(2026, 3, 14), QTime(18, 30), Qt::UTC);
    ScriptedShellModel shell;
    MemoryUserDefaults defaults{{{QStringLiteral("setupCompletedVersion"), 1}}};
    MemoryUserDefaults store;
    SessionActivity activity{store, environment()};
    FakePanels panels;
    FakeWorkspace workspace;
    NotificationCenter center;
    ScriptedReportService service;
    DiagnosticsInputs inputs;
    QTemporaryDir files;

private:
    SessionActivity::Environment environment() {
        SessionActivity::Environment e;
        e.now = [this] { return now; };
        e.home = QStringLiteral("/Users/player");
        return e;
    }
    void build() {
        if (m_window)
            return;
        m_window = std::make_unique<ContentViewModel>(
            shell, defaults, [] { return MicrophoneStatus::authorized; }, QVariantMap(), center);
        m_views = std::make_unique<ReportsViews>(ReportsViews::Services{
            .window = *m_window,
            .activity = activity,
            .panels = panels,
            .workspace = workspace,
            .diagnosticsInputs = [this] { return inputs; },
            .sender = service.sender(),
            .now = [this] { return now; },
        });
    }

    std::unique_ptr<ContentViewModel> m_window;
    std::unique_ptr<ReportsViews> m_views;
};

} // namespace hn::test
