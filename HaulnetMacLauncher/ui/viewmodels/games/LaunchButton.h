#pragma once

#include <QString>
#include <QVariantMap>

namespace hn {

// The games page's launch button: what it shows and whether it can be
// pressed, from the model's flags. The first matching state wins: running,
// then ready, else the way to the settings.
struct LaunchButton {
    enum class State { running, ready, setup };

    State state = State::setup;
    QString symbol; // empty while running: the spinner stands in its place
    QString text;
    QString accessibleName;
    bool enabled = true;
    double fillOpacity = 1.0;

    static LaunchButton of(bool running, bool ready, bool updateSessionActive);

    QVariantMap toMap() const;
};

} // namespace hn
