/*
 * Holds the support views' models for one window and keeps the diagnostics sheet in step with the
 * window's flag. The tools card and the sheet's close request only set that flag; followSheets
 * then compares it with the last value seen and acts on a difference. Each opening puts a fresh
 * model in place and retires the one before. Text changes of the window are passed on to the
 * models.
 */
#include "ui/viewmodels/reports/ReportsViews.h"

#include "engine/l10n/L.h"
#include "platform/gui/Panels.h"
#include "platform/gui/Workspace.h"
#include "ui/viewmodels/ContentViewModel.h"

namespace hn {

ReportsViews::ReportsViews(Services services, QObject* parent)
    : QObject(parent), m_window(services.window), m_panels(services.panels),
      m_workspace(services.workspace), m_inputs(std::move(services.diagnosticsInputs)),
      m_activity({
          .activity = services.activity,
          .panels = services.panels,
          .sender = std::move(services.sender),
          .now = services.now,
      }),
      m_tools(services.window.model(),
              {
                  .setup =
                      [this] {
                          // The rule again at the moment of the press.
                          ShellModel& model = m_window.model();
                          // A run or an update can have begun since the button was last drawn.
                          if (model.isRunning() || m_tools.updatesBusy())
                              return;
                          model.setSetupActive(true);
                          m_window.setShowSetup(true);
                      },
                  .diagnostics = [this] { m_window.setShowDiagnostics(true); },
              }) {
    connect(&m_window, &ContentViewModel::sheetsChanged, this, &ReportsViews::followSheets);
    connect(&m_window, &ContentViewModel::textsChanged, this, [this] {
        m_activity.retranslate();
        m_tools.retranslate();
        if (m_diagnostics)
            m_diagnostics->retranslate();
    });
    connect(&m_activity, &ActivityPanelModel::changed, this, &ReportsViews::sheetShownChanged);
    connect(&m_activity, &ActivityPanelModel::reportChanged, this,
            &ReportsViews::sheetShownChanged);
    // The window may already show the sheet by now, and no signal would tell of it.
    followSheets();
}

ReportsViews::~ReportsViews() {
    // Deleted here, while the members still exist: the sheet's callbacks reach the panels and
    // workspace through this object, and QObject would delete its children only after those
    // members are gone.
    delete m_diagnostics.data();
}

void ReportsViews::followSheets() {
    const bool shown = m_window.showDiagnostics();
    // The signal is not specific to this sheet, so without this test another sheet's change could
    // replace the model of an open one.
    if (shown == m_diagnosticsShown)
        return;
    m_diagnosticsShown = shown;
    if (shown)
        openDiagnostics();
    else
        emit diagnosticsChanged();
}

void ReportsViews::openDiagnostics() {
    DiagnosticsSheetModel* previous = m_diagnostics;
    m_diagnostics = new DiagnosticsSheetModel(
        {
            .chooseArchive =
                [this](const QString& proposedName) {
                    return m_panels.chooseFileToSave(L(QStringLiteral("diagnostics.save")),
                                                     proposedName, PanelContentType::zip);
                },
            .revealFile = [this](const QString& path) { m_workspace.revealFile(path); },
        },
        this);
    connect(m_diagnostics, &DiagnosticsSheetModel::closeRequested, this,
            [this] { m_window.setShowDiagnostics(false); });
    // The inputs are taken and handed over before the signal, so a view that reacts to it finds a
    // model already given its report.
    if (m_inputs)
        m_diagnostics->diagnostics().prepare(m_inputs());
    emit diagnosticsChanged();
    // Retired only after the signal, when the view has had the chance to move to the new model.
    if (previous)
        retire(previous);
}

void ReportsViews::retire(DiagnosticsSheetModel* sheet) {
    // A save under way finishes, and shows its file, in the model it began
    // in; the model goes once it is done.
    if (sheet->busy()) {
        // The sheet is its own context, so the connection ends with it. Deletion is deferred
        // because this runs inside the sheet's own signal.
        connect(sheet, &DiagnosticsSheetModel::changed, sheet, [sheet] {
            if (!sheet->busy())
                sheet->deleteLater();
        });
    } else {
        sheet->deleteLater();
    }
}

} // namespace hn
