#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUuid>

namespace hn {

// One row of the readiness list. Every evaluation makes new rows with new
// identities, so views never mistake an old row for a fresh one.
class EnvironmentCheck {
    Q_GADGET
    Q_PROPERTY(QUuid id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString detail READ detail CONSTANT)
    Q_PROPERTY(bool ok READ ok CONSTANT)

public:
    EnvironmentCheck() = default;
    EnvironmentCheck(QString title, QString detail, bool ok)
        : m_id(QUuid::createUuid()), m_title(std::move(title)), m_detail(std::move(detail)),
          m_ok(ok) {}

    QUuid id() const { return m_id; }
    QString title() const { return m_title; }
    // The state found, already in the user's language where it is translated.
    QString detail() const { return m_detail; }
    bool ok() const { return m_ok; }

private:
    QUuid m_id;
    QString m_title;
    QString m_detail;
    bool m_ok = false;
};

} // namespace hn

Q_DECLARE_METATYPE(hn::EnvironmentCheck)
