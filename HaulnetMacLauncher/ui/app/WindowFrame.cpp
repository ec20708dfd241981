#include "ui/app/WindowFrame.h"

#include "platform/core/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWindow>
#include <algorithm>
#include <limits>

namespace hn {
namespace {

// One side of the frame: its length between the minimum and the screen's,
// and its start moved so that it ends on the screen. A screen shorter than the
// minimum wins: the launch button must stay within reach.
std::pair<int, int> fittedSide(int start, int length, int screenStart, int screenLength,
                               int minimum) {
    const int fitted = std::clamp(length, std::min(minimum, screenLength), screenLength);
    const int last = screenStart + std::max(0, screenLength - fitted);
    return {std::clamp(start, screenStart, last), fitted};
}

} // namespace

const QString WindowFrame::defaultsKey = QStringLiteral("mainWindowFrame");

QRect WindowFrame::fitted(const QRect& saved, const QRect& screen, const QSize& minimum) {
    const auto [x, width] =
        fittedSide(saved.x(), saved.width(), screen.x(), screen.width(), minimum.width());
    const auto [y, height] =
        fittedSide(saved.y(), saved.height(), screen.y(), screen.height(), minimum.height());
    return {x, y, width, height};
}

std::optional<QRect> WindowFrame::placed(const QRect& saved, const QList<Screen>& screens,
                                         const QSize& minimum) {
    const Screen* chosen = nullptr;
    qint64 overlap = 0;
    for (const Screen& screen : screens) {
        if (screen.geometry.contains(saved.center())) {
            chosen = &screen;
            break;
        }
        const QRect common = screen.geometry.intersected(saved);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > overlap) {
            overlap = area;
            chosen = &screen;
        }
    }
    if (!chosen)
        return std::nullopt;
    return fitted(saved, chosen->available, minimum);
}

void WindowFrame::restore(QWindow& window, const UserDefaults& defaults) {
    QList<Screen> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.append({screen->geometry(), screen->availableGeometry()});
    const QScreen* own = window.screen();
    restore(window, defaults, screens,
            own ? Screen{own->geometry(), own->availableGeometry()} : Screen{});
}

void WindowFrame::restore(QWindow& window, const UserDefaults& defaults,
                          const QList<Screen>& screens, const Screen& current) {
    const std::optional<QRect> saved = parse(defaults.stringValue(defaultsKey).value_or(QString()));
    std::optional<QRect> frame =
        saved ? placed(*saved, screens, window.minimumSize()) : std::nullopt;
    // The default size where it fits; on a smaller screen (a 200 % desktop of 1600 x 1000
    // pixels has 800 x 500 points) the window takes the screen's available area.
    const QSize room = current.available.size();
    if (!frame && !room.isEmpty() &&
        (window.width() > room.width() || window.height() > room.height()))
        frame = fitted(QRect(current.available.topLeft(), window.size()), current.available,
                       window.minimumSize());
    if (!frame)
        return;
    window.setMinimumSize(window.minimumSize().boundedTo(frame->size()));
    window.setGeometry(*frame);
}

void WindowFrame::save(const QWindow& window, UserDefaults& defaults) {
    defaults.setValue(defaultsKey, format(window.geometry()));
}

std::optional<QRect> WindowFrame::parse(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    int values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (values[2] <= 0 || values[3] <= 0)
        return std::nullopt;
    // QRect(x, y, width, height) computes x + width and y + height in an int: a
    // frame whose end lies past the largest int is no place on any desktop.
    constexpr qint64 largest = std::numeric_limits<int>::max();
    if (qint64(values[0]) + values[2] > largest || qint64(values[1]) + values[3] > largest)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QString WindowFrame::format(const QRect& frame) {
    return QStringLiteral("%1 %2 %3 %4")
        .arg(frame.x())
        .arg(frame.y())
        .arg(frame.width())
        .arg(frame.height());
}

} // namespace hn
