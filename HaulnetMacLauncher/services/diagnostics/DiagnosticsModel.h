#pragma once

#include "engine/l10n/LocalizedMessage.h"
#include "services/diagnostics/DiagnosticsInputs.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace hn {

class LauncherModel;

// The model behind the diagnostics sheet: builds the report for review and
// saves it as a zip archive the user chose. The log sections are read and
// redacted off the main thread, the archive is written off it too; the
// published values change only on the main thread. Nothing is kept between
// calls besides the last report text and the last save's outcome.
class DiagnosticsModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString preview READ preview NOTIFY previewChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The outcome of the last save in the language chosen now; empty when
    // there is none.
    Q_PROPERTY(QString resultText READ resultText NOTIFY resultChanged)

public:
    static constexpr const char* proposedFileName = "Haulnet-Diagnostics.zip";

    // The desktop services a save needs; the application shell fills them
    // from its Panels and Workspace.
    struct Desktop {
        // A modal save panel for a zip file; nothing when the user cancelled.
        std::function<std::optional<QString>(const QString& proposedName)> chooseArchive;
        std::function<void(const QString& path)> revealFile;
    };

    explicit DiagnosticsModel(Desktop desktop = {}, QObject* parent = nullptr);

    // The report text last built; what a save writes.
    QString preview() const { return m_preview; }
    // A report is being built or saved.
    bool busy() const { return m_building || m_saving; }
    // "diagnostics.saved" or "diagnostics.failed" after a save; none before the
    // first and while a new report is being prepared.
    const std::optional<LocalizedMessage>& result() const { return m_result; }
    QString resultText() const { return m_result ? m_result->text() : QString(); }

    // Starts building a report from the launcher's state as it is now. A call
    // while a build runs supersedes it: only the newest build publishes its
    // text and ends `busy`.
    void prepare(const LauncherModel& model);
    void prepare(const DiagnosticsInputs& inputs);

    // Asks where to save and writes `preview` there. Does nothing while busy,
    // with no report yet, or when the user cancels the panel.
    Q_INVOKABLE void exportReport();

signals:
    void previewChanged();
    void busyChanged();
    void resultChanged();

private:
    void finishBuild(quint64 build, const QString& text);
    void finishSave(const QString& destination, bool saved);
    void setResult(std::optional<LocalizedMessage> result);
    void changeBusy(const std::function<void()>& change);

    Desktop m_desktop;
    QString m_preview;
    std::optional<LocalizedMessage> m_result;
    quint64 m_latestBuild = 0;
    bool m_building = false;
    bool m_saving = false;
};

} // namespace hn
