#pragma once

#include "services/diagnostics/DiagnosticsInputs.h"
#include "ui/viewmodels/reports/ActivityPanelModel.h"
#include "ui/viewmodels/reports/DiagnosticsSheetModel.h"
#include "ui/viewmodels/reports/ReportSender.h"
#include "ui/viewmodels/reports/SetupSupportModel.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class ContentViewModel;
class Panels;
class SessionActivity;
class Workspace;

// The view models of the support views, made once per window: the activity
// card with its failure-report sheet, the tools card, and the diagnostics
// sheet, which gets a new model (and a new report) each time the window
// shows it. QML sees it as the required property `reports`.
class ReportsViews : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(hn::ActivityPanelModel* activity READ activity CONSTANT)
    Q_PROPERTY(hn::SetupSupportModel* tools READ tools CONSTANT)
    // The diagnostics sheet's model, new each time the window shows the
    // sheet; the last one stays after the sheet went (a save under way
    // finishes in it) until the next showing. Null before the first.
    Q_PROPERTY(hn::DiagnosticsSheetModel* diagnostics READ diagnostics NOTIFY diagnosticsChanged)
    // The window's showDiagnostics, followed once `diagnostics` is the new
    // sheet's model: the sheet's place shows it by this, so a new sheet never
    // comes up over the last one's model.
    Q_PROPERTY(bool diagnosticsShown READ diagnosticsShown NOTIFY diagnosticsChanged)
    // A sheet or question of the activity card is in front: the window's own
    // keys wait, as they do for its other sheets.
    Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY sheetShownChanged)

public:
    struct Services {
        ContentViewModel& window;
        SessionActivity& activity;
        Panels& panels;
        Workspace& workspace;
        // The launcher's state as the diagnostics report reads it, taken
        // each time the sheet opens.
        std::function<DiagnosticsInputs()> diagnosticsInputs;
        ReportSender sender;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    explicit ReportsViews(Services services, QObject* parent = nullptr);
    ~ReportsViews() override;

    ActivityPanelModel* activity() { return &m_activity; }
    SetupSupportModel* tools() { return &m_tools; }
    DiagnosticsSheetModel* diagnostics() const { return m_diagnostics; }
    bool diagnosticsShown() const { return m_diagnosticsShown; }
    bool sheetShown() const { return m_activity.reportShown() || m_activity.confirmingClear(); }

signals:
    void diagnosticsChanged();
    void sheetShownChanged();

private:
    void followSheets();
    void openDiagnostics();
    static void retire(DiagnosticsSheetModel* sheet);

    ContentViewModel& m_window;
    Panels& m_panels;
    Workspace& m_workspace;
    std::function<DiagnosticsInputs()> m_inputs;
    ActivityPanelModel m_activity;
    SetupSupportModel m_tools;
    QPointer<DiagnosticsSheetModel> m_diagnostics;
    // The last value of the window's showDiagnostics seen.
    bool m_diagnosticsShown = false;
};

} // namespace hn
