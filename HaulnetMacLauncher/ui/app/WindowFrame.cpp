#include "ui/app/WindowFrame.h"

#include "platform/core/UserDefaults.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWindow>
#include <algorithm>

namespace hn {
namespace {

// One side of the frame: its length between the minimum and the screen's,
// and its start moved so that it ends on the screen.
std::pair<int, int> fittedSide(int start, int length, int screenStart, int screenLength,
                               int minimum) {
    const int fitted = std::max(minimum, std::min(length, screenLength));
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

void WindowFrame::restore(QWindow& window, const UserDefaults& defaults) {
    const std::optional<QRect> saved = parse(defaults.stringValue(defaultsKey).value_or(QString()));
    if (!saved)
        return;
    const QScreen* screen = QGuiApplication::screenAt(saved->center());
    if (!screen)
        screen = window.screen();
    if (!screen)
        return;
    window.setGeometry(fitted(*saved, screen->availableGeometry(), window.minimumSize()));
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
