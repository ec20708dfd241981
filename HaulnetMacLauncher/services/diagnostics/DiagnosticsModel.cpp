/*
 * Runs report builds and archive saves on worker threads and brings their results back through
 * queued continuations, which alone change the preview and the save outcome's text. Two flags, one
 * for building and one for saving, together make up the busy state. A build counter tells the
 * newest build from those it replaced.
 */
#include "services/diagnostics/DiagnosticsModel.h"

#include "platform/core/QueuedContinuation.h"
#include "services/diagnostics/DiagnosticArchive.h"
#include "services/diagnostics/DiagnosticsReport.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

namespace hn {
namespace {

void warn(const QString& message) {
    std::fprintf(stderr, "warning: %s\n", message.toLocal8Bit().constData());
}

// Runs on a worker thread. Failures become false here, so the continuation always gets a plain
// answer and the reason goes to stderr.
bool saveArchive(const QString& report, const QString& destination) {
    try {
        DiagnosticArchive::save(report, destination);
        return true;
    } catch (const std::exception& error) {
        warn(QStringLiteral("the diagnostics archive was not saved: %1")
                 .arg(QString::fromLocal8Bit(error.what())));
        return false;
    }
}

} // namespace

DiagnosticsModel::DiagnosticsModel(Desktop desktop, QObject* parent)
    : QObject(parent), m_desktop(std::move(desktop)) {}

void DiagnosticsModel::prepare(const LauncherModel& model) {
    prepare(DiagnosticsInputs::collect(model));
}

void DiagnosticsModel::prepare(const DiagnosticsInputs& inputs) {
    const QString header = DiagnosticsReport::header(inputs);
    // The number travels with the build. After two quick calls the counter is 2, so build 1 is
    // dropped when it arrives and the building flag stays set until build 2 ends.
    const quint64 build = ++m_latestBuild;
    changeBusy([this] { m_building = true; });
    setResult(std::nullopt);
    thenQueued(QtConcurrent::run(&DiagnosticsReport::build, header, inputs), this,
               [this, build](const QString& text) { finishBuild(build, text); });
}

void DiagnosticsModel::exportReport() {
    if (busy() || m_preview.isEmpty())
        return;
    if (!m_desktop.chooseArchive) {
        warn(QStringLiteral("the diagnostics sheet has no save panel; nothing was saved"));
        return;
    }
    const std::optional<QString> destination =
        m_desktop.chooseArchive(QLatin1String(proposedFileName));
    if (!destination || destination->isEmpty())
        return;
    changeBusy([this] { m_saving = true; });
    // The worker gets its own copy of the text, so a preview that changes during the save does not
    // alter the archive.
    thenQueued(QtConcurrent::run(&saveArchive, m_preview, *destination), this,
               [this, path = *destination](bool saved) { finishSave(path, saved); });
}

void DiagnosticsModel::finishBuild(quint64 build, const QString& text) {
    // A build that a newer prepare superseded publishes nothing.
    if (build != m_latestBuild)
        return;
    // The text is set before busy falls, so a listener to busyChanged already reads the new
    // report.
    m_preview = text;
    emit previewChanged();
    changeBusy([this] { m_building = false; });
}

void DiagnosticsModel::finishSave(const QString& destination, bool saved) {
    changeBusy([this] { m_saving = false; });
    setResult(saved ? LocalizedMessage(QStringLiteral("diagnostics.saved"))
                    : LocalizedMessage(QStringLiteral("diagnostics.failed")));
    if (!saved)
        return;
    if (m_desktop.revealFile)
        m_desktop.revealFile(destination);
    else
        warn(QStringLiteral("the diagnostics sheet cannot show the saved file"));
}

void DiagnosticsModel::setResult(std::optional<LocalizedMessage> result) {
    m_result = std::move(result);
    emit resultChanged();
}

// Signals only when the combined state flips: a save that ends while a build still runs leaves
// busy true and emits nothing.
void DiagnosticsModel::changeBusy(const std::function<void()>& change) {
    const bool before = busy();
    change();
    if (busy() != before)
        emit busyChanged();
}

} // namespace hn
