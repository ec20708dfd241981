#pragma once

#include "ui/viewmodels/reports/FailureReportModel.h"
#include "ui/viewmodels/reports/ReportSender.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <functional>

namespace hn {

class Panels;
class SessionActivity;

// The activity card of the games page: the attempt under way with its stage
// chips and running time, else the last finished attempt, the history
// switch and list, the last failure report and the clear confirmation. It
// opens the failure-report sheet (`report`), a new sheet model each time.
class ActivityPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title NOTIFY textsChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY changed)
    Q_PROPERTY(QString currentGame READ currentGame NOTIFY changed)
    // The five running stages, in order: {"id", "text", "current"} maps.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(QString captureText READ captureText NOTIFY textsChanged)
    Q_PROPERTY(bool hasLatest READ hasLatest NOTIFY changed)
    // SessionRow::toMap of the last finished attempt; empty without one.
    Q_PROPERTY(QVariantMap latest READ latest NOTIFY changed)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
    Q_PROPERTY(bool keepHistory READ keepHistory WRITE setKeepHistory NOTIFY changed)
    Q_PROPERTY(QString historyText READ historyText NOTIFY textsChanged)
    Q_PROPERTY(QString privacyText READ privacyText NOTIFY textsChanged)
    // The group of earlier attempts is shown.
    Q_PROPERTY(bool showsHistory READ showsHistory NOTIFY changed)
    Q_PROPERTY(QString previousText READ previousText NOTIFY textsChanged)
    // SessionRow::toMap of each earlier attempt, newest first.
    Q_PROPERTY(QVariantList history READ history NOTIFY changed)
    Q_PROPERTY(bool hasFailure READ hasFailure NOTIFY changed)
    Q_PROPERTY(QString lastReportText READ lastReportText NOTIFY textsChanged)
    Q_PROPERTY(QString clearText READ clearText NOTIFY textsChanged)
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY changed)
    Q_PROPERTY(bool confirmingClear READ confirmingClear NOTIFY changed)
    Q_PROPERTY(QString clearHelp READ clearHelp NOTIFY textsChanged)
    Q_PROPERTY(QString cancelText READ cancelText NOTIFY textsChanged)
    Q_PROPERTY(QString confirmClearText READ confirmClearText NOTIFY textsChanged)
    // The failure-report sheet is shown, over `report`.
    Q_PROPERTY(bool reportShown READ reportShown NOTIFY reportChanged)
    // The model of the shown sheet; after the sheet went, the last one stays
    // until the next showing replaces it, so the departing view never sees
    // it vanish. Null before the first showing.
    Q_PROPERTY(hn::FailureReportModel* report READ report NOTIFY reportChanged)

public:
    struct Services {
        SessionActivity& activity;
        Panels& panels; // the failure-report sheet's save panel
        ReportSender sender;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    };

    // The reason recorded for a problem the user reports during an attempt.
    static constexpr const char* userReportedReason = "user_reported_problem";

    explicit ActivityPanelModel(Services services, QObject* parent = nullptr);
    ~ActivityPanelModel() override;

    QString title() const;
    bool hasCurrent() const;
    QString currentGame() const;
    QVariantList chips() const;
    QString elapsedText() const;
    QString captureText() const;
    bool hasLatest() const;
    QVariantMap latest() const;
    QString emptyText() const;
    bool keepHistory() const;
    void setKeepHistory(bool keep);
    QString historyText() const;
    QString privacyText() const;
    bool showsHistory() const;
    QString previousText() const;
    QVariantList history() const;
    bool hasFailure() const;
    QString lastReportText() const;
    QString clearText() const;
    // Nothing is cleared while an attempt is under way.
    bool clearEnabled() const { return !hasCurrent(); }
    bool confirmingClear() const { return m_confirmingClear; }
    QString clearHelp() const;
    QString cancelText() const;
    QString confirmClearText() const;
    bool reportShown() const { return m_reportShown; }
    FailureReportModel* report() const { return m_report; }

    // "Report a problem" during an attempt: the attempt's failure is captured
    // and the sheet opens on it.
    Q_INVOKABLE void capture();
    // The sheet opens on the stored report.
    Q_INVOKABLE void openLastReport();
    Q_INVOKABLE void requestClear();
    Q_INVOKABLE void cancelClear();
    // Empties the history, the last attempt and the stored report.
    Q_INVOKABLE void confirmClear();

    void retranslate();

signals:
    void changed();
    void textsChanged();
    void elapsedChanged();
    void reportChanged();

private:
    void open(const std::optional<FailureReport>& report);
    void closeReport();
    void activityChanged();

    SessionActivity& m_activity;
    Panels& m_panels;
    ReportSender m_sender;
    std::function<QDateTime()> m_now;
    bool m_confirmingClear = false;
    QPointer<FailureReportModel> m_report;
    bool m_reportShown = false;
    // Counts the running time up while an attempt is shown.
    QTimer m_ticker;
};

} // namespace hn
