#pragma once

#include <QQmlNetworkAccessManagerFactory>

namespace hn {

// The network access of every QML engine of the launcher: it refuses every
// request. The views load nothing from the network, yet a text shown as rich
// text would fetch an image it names (`<img src="http://...">`), and texts
// from a server list, a feed or an imported file reach the views; so no view
// can make a request, whatever it shows. Safe to use from any thread.
class OfflineNetworkAccess : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager* create(QObject* parent) override;
};

} // namespace hn
