#pragma once

#include "kit/HttpsServer.h"
#include "services/servers/ServerListModel.h"

#include <QDateTime>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimeZone>
#include <chrono>

namespace hn::test {

// A clock the test moves by hand. The monotonic and the wall time move
// together unless a test sets the wall time on its own, as a user would.
struct ServerListClock {
    std::chrono::steady_clock::time_point monotonic{std::chrono::hours(1000)};
    QDateTime wall{QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc()};

    ServerListModel::Clock clock() {
        return {[this] { return monotonic; }, [this] { return wall; }};
    }

    void advance(std::chrono::milliseconds step) {
        monotonic += step;
        wall = wall.addMSecs(step.count());
    }
};

// The system's TLS settings plus the authority behind every test server.
inline QSslConfiguration trustingTestServers(const testkit::HttpsServer& server) {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(
        QSslCertificate::fromData(QByteArray::fromStdString(server.caCertificatePem())));
    return ssl;
}

} // namespace hn::test
