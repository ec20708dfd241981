#pragma once

#include "services/diagnostics/DiagnosticsModel.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace hn {

// The diagnostics sheet over its own DiagnosticsModel: the report under
// review, the spinner while it is built or saved, the save button and the
// result line. A new one is made for each showing of the sheet, so a
// reopened sheet starts without the last result.
class DiagnosticsSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString privacy READ privacy NOTIFY textsChanged)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // The last save's outcome; empty until the first save of this sheet ends.
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(QString closeText READ closeText NOTIFY textsChanged)
    Q_PROPERTY(QString saveText READ saveText NOTIFY textsChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)

public:
    explicit DiagnosticsSheetModel(DiagnosticsModel::Desktop desktop, QObject* parent = nullptr);

    DiagnosticsModel& diagnostics() { return m_diagnostics; }

    QString title() const;
    QString privacy() const;
    QString preview() const { return m_diagnostics.preview(); }
    bool busy() const { return m_diagnostics.busy(); }
    QString resultText() const { return m_diagnostics.resultText(); }
    QString closeText() const;
    QString saveText() const;
    bool saveEnabled() const { return !busy() && !preview().isEmpty(); }

    // Saves the report through the model, which refuses while busy.
    Q_INVOKABLE void save();
    // The close button: always possible; a save under way goes on.
    Q_INVOKABLE void close();

    void retranslate();

signals:
    void changed();
    void textsChanged();
    void closeRequested();

private:
    DiagnosticsModel m_diagnostics;
};

} // namespace hn
