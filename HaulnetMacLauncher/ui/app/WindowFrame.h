#pragma once

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

class QWindow;

namespace hn {

class UserDefaults;

// Keeps the main window's size and place between runs, as the platform's
// window scenes do: the first start shows the window's default size, every
// later one the frame it had when it was last closed or the program ended,
// fitted into the screen it is on.
class WindowFrame {
public:
    // "x y width height" of the window's content, in the user defaults.
    static const QString defaultsKey;

    // A screen as a frame sees it: its whole area, and the part of it that
    // windows may take (without the desktop's panels and docks).
    struct Screen {
        QRect geometry;
        QRect available;
    };

    // `saved` moved into `screen` and shrunk to fit it, never below `minimum`
    // unless the screen itself is smaller: a window never opens larger than
    // its screen.
    static QRect fitted(const QRect& saved, const QRect& screen, const QSize& minimum);

    // `saved` fitted into the available area of the screen that holds its
    // centre, else of the one it overlaps most; nothing when it lies off every
    // screen (one since unplugged, or a frame nobody left there).
    static std::optional<QRect> placed(const QRect& saved, const QList<Screen>& screens,
                                       const QSize& minimum);

    // Gives `window` the stored frame, placed on the screens there are; a
    // window with nothing stored, or a frame off every screen, keeps its default.
    // A window that does not fit its screen is fitted into it; its minimum
    // size gives way to a screen smaller than that.
    static void restore(QWindow& window, const UserDefaults& defaults);
    // The same on `screens`, with `current` the one the window is on now.
    static void restore(QWindow& window, const UserDefaults& defaults, const QList<Screen>& screens,
                        const Screen& current);
    static void save(const QWindow& window, UserDefaults& defaults);

    // The stored text as a frame; nothing when it is no frame or its ends lie
    // past what a coordinate holds.
    static std::optional<QRect> parse(const QString& text);
    static QString format(const QRect& frame);
};

} // namespace hn
