#pragma once

#include "engine/l10n/LocalizedMessage.h"
#include "engine/session/FailureReport.h"
#include "ui/viewmodels/reports/ReportSender.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace hn {

class Panels;

// The failure-report sheet over one captured report: the user reads and
// edits its text, saves it as a zip archive, and sends it to the report
// service after consenting and confirming. One model per showing of the
// sheet: edits are never written back, so reopening starts from the stored
// text. `closeRequested` asks the owner to take the sheet away.
class FailureReportModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the activity card")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(QString destination READ destination NOTIFY textsChanged)
    Q_PROPERTY(QString privacy READ privacy NOTIFY textsChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(bool consent READ consent WRITE setConsent NOTIFY changed)
    Q_PROPERTY(QString consentText READ consentText NOTIFY textsChanged)
    // Delivery is off in this build: the amber note shows.
    Q_PROPERTY(bool unconfigured READ unconfigured CONSTANT)
    Q_PROPERTY(QString unconfiguredText READ unconfiguredText NOTIFY textsChanged)
    // The last save's or send's outcome; empty when there is none.
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool sent READ sent NOTIFY changed)
    Q_PROPERTY(QString closeText READ closeText NOTIFY textsChanged)
    Q_PROPERTY(bool closeEnabled READ closeEnabled NOTIFY changed)
    Q_PROPERTY(QString saveText READ saveText NOTIFY textsChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY changed)
    Q_PROPERTY(QString sendText READ sendText NOTIFY textsChanged)
    Q_PROPERTY(bool sendEnabled READ sendEnabled NOTIFY changed)
    // The send confirmation is in front.
    Q_PROPERTY(bool confirmingSend READ confirmingSend NOTIFY changed)
    Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY textsChanged)
    Q_PROPERTY(QString confirmDetail READ confirmDetail NOTIFY textsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)

public:
    static constexpr const char* proposedFileName = "Haulnet-Failure.zip";

    FailureReportModel(FailureReport report, ReportSender sender, Panels& panels,
                       QObject* parent = nullptr);

    const FailureReport& report() const { return m_report; }

    QString title() const;
    QString destination() const;
    QString privacy() const;
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool editable() const { return !m_busy && !m_sent; }
    bool consent() const { return m_consent; }
    void setConsent(bool consent);
    QString consentText() const;
    bool unconfigured() const { return !m_sender.enabled; }
    QString unconfiguredText() const;
    QString resultText() const { return m_result ? m_result->text() : QString(); }
    const std::optional<LocalizedMessage>& result() const { return m_result; }
    bool busy() const { return m_busy; }
    bool sent() const { return m_sent; }
    QString closeText() const;
    bool closeEnabled() const { return !m_busy; }
    QString saveText() const;
    // Blanks count as text: only an empty editor has nothing to save.
    bool saveEnabled() const { return !m_busy && !m_text.isEmpty(); }
    QString sendText() const;
    // Consent given, nothing under way, not sent yet, delivery on, and a
    // text the service would take (not blank, within its bounds).
    bool sendEnabled() const;
    bool confirmingSend() const { return m_confirmingSend; }
    QString confirmTitle() const;
    QString confirmDetail() const;
    QString cancelText() const;

    // The close button, or Escape while nothing is under way.
    Q_INVOKABLE void close();
    // Asks where to save and writes the current text there as a zip archive.
    Q_INVOKABLE void save();
    // The send button: the confirmation comes up.
    Q_INVOKABLE void requestSend();
    Q_INVOKABLE void cancelSend();
    // The confirmation's send button. Does nothing without consent, while a
    // send runs and after one succeeded.
    Q_INVOKABLE void send();

    void retranslate() { emit textsChanged(); }

signals:
    void changed();
    void textsChanged();
    void closeRequested();

private:
    void setResult(std::optional<LocalizedMessage> result);
    void finishSend(bool delivered);

    FailureReport m_report;
    ReportSender m_sender;
    Panels& m_panels;
    QString m_text;
    bool m_consent = false;
    bool m_confirmingSend = false;
    bool m_busy = false;
    bool m_sent = false;
    std::optional<LocalizedMessage> m_result;
};

} // namespace hn
