#pragma once

#include "engine/core/GameKind.h"
#include "engine/session/BoundedLog.h"
#include "engine/session/FailureReport.h"
#include "engine/session/LaunchStage.h"
#include "engine/session/PlaySession.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace hn {

class UserDefaults;

// Records every launch attempt as a play session: its stage (two of them
// detected from haulnet-cli's console output), start-up and play time, the
// last ended session, an optional history of the last 30, a bounded log of
// the attempt, and a redacted failure report. All records live in the
// user-defaults store; a session still open when the launcher ended becomes
// an interrupted one at the next start. Main thread only.
class SessionActivity : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<hn::PlaySession> current READ current NOTIFY currentChanged)
    Q_PROPERTY(std::optional<hn::PlaySession> latest READ latest NOTIFY latestChanged)
    Q_PROPERTY(QList<hn::PlaySession> history READ history NOTIFY historyChanged)
    Q_PROPERTY(std::optional<hn::FailureReport> failure READ failure NOTIFY failureChanged)
    Q_PROPERTY(bool keepHistory READ keepHistory WRITE setKeepHistory NOTIFY keepHistoryChanged)

public:
    // What a capture and the clock read from the world; tests replace them.
    struct Environment {
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
        QString applicationVersion = bundleVersion();
        QString systemVersion = hostSystemVersion();
        QString home = defaultHome();
    };

    static constexpr qsizetype historyLimit = 30;
    static constexpr qsizetype recentLogLimit = 64000;
    static constexpr qsizetype stageLogLimit = 8192;

    explicit SessionActivity(QObject* parent = nullptr); // the standard store
    SessionActivity(UserDefaults& defaults, Environment environment, QObject* parent = nullptr);

    const std::optional<PlaySession>& current() const { return m_current; }
    const std::optional<PlaySession>& latest() const { return m_latest; }
    const QList<PlaySession>& history() const { return m_history; }
    const std::optional<FailureReport>& failure() const { return m_failure; }
    bool keepHistory() const { return m_keepHistory; }
    void setKeepHistory(bool keep);

    // The console text of the attempt (the last 64000 characters).
    const QString& recentLog() const { return m_recentLog.text(); }

    void begin(GameKind game, std::optional<QDateTime> at = std::nullopt);
    void transition(LaunchStage stage);
    void append(const QString& text);
    void loaded(std::optional<QDateTime> at = std::nullopt);
    void retry();
    void finish(LaunchStage stage, std::optional<QString> reason = std::nullopt,
                std::optional<QDateTime> at = std::nullopt);
    void capture(const QString& reason);
    void clearHistory();
    void clearFailure();

    static QString bundleVersion();
    static QString hostSystemVersion();
    static QString defaultHome();

signals:
    void currentChanged();
    void latestChanged();
    void historyChanged();
    void failureChanged();
    void keepHistoryChanged();

private:
    void load();
    void recoverInterrupted();
    void pushHistory(const PlaySession& session);
    void detectStage(const QString& piece);
    // Writes the four records, and the `also` keys with them, as one change of the store.
    void persist(QVariantMap also = {});
    QString reportText(const PlaySession& session, const QString& reason) const;

    UserDefaults& m_defaults;
    Environment m_environment;
    std::optional<PlaySession> m_current;
    std::optional<PlaySession> m_latest;
    QList<PlaySession> m_history;
    std::optional<FailureReport> m_failure;
    bool m_keepHistory = false;
    BoundedLog m_recentLog{recentLogLimit};
    BoundedLog m_stageLog{stageLogLimit};
};

} // namespace hn
