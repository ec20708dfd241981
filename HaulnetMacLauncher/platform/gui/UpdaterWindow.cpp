/*
 * Shows the whole update conversation in one small window that is reused for each phase. Every
 * show method except the progress one describes its phase as a State, and present() puts the
 * texts, bar and button actions of that State in place of the previous ones. The two stored
 * actions are the only way an answer leaves the window: a button, Escape or closing takes the
 * action out, clears the other one and then runs it, so each question is answered at most once.
 * dismiss() drops both without answering.
 */
#include "platform/gui/UpdaterWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>

namespace hn {
namespace {

// Alpha goes out as a fraction of one, like the literal colours in the sheet below: 51 of 255
// becomes about 0.2.
QString rgba(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF());
}

// The card, the quiet buttons and the accent of the launcher's look, in one style sheet.
QString lookStyleSheet(const UpdaterWindow::Look& look) {
    return QStringLiteral(
               "QWidget#updaterWindow { background: %1; }"
               "QFrame#card { background: %2; border: 1px solid %5; border-radius: 18px; }"
               "QLabel { color: %6; background: transparent; font-family: '%7'; }"
               "QLabel#title { font-size: 16px; font-weight: 600; }"
               "QLabel#detail { color: %4; font-size: 12px; }"
               "QPushButton { color: %6; font-family: '%7'; font-size: 12px; font-weight: 500;"
               " padding: 10px 13px; background: rgba(255, 255, 255, 0.045);"
               " border: 1px solid %5; border-radius: 9px; }"
               "QPushButton:pressed { background: rgba(255, 255, 255, 0.11); }"
               "QPushButton#primary { color: %3; }"
               "QProgressBar { background: rgba(255, 255, 255, 0.045); border: 1px solid %5;"
               " border-radius: 4px; height: 8px; color: transparent; }"
               "QProgressBar::chunk { background: %3; border-radius: 4px; }")
        .arg(rgba(look.background), rgba(look.surface), rgba(look.accent), rgba(look.muted),
             rgba(look.line), rgba(look.text), look.fontFamily);
}

// The launcher's window: the one the user works in, else the first plain window that is shown.
const QWindow* launcherWindow(const QWindow* own) {
    // `own` is null until the updater's window has been created natively; it matches no candidate
    // then, as null windows are ruled out first.
    const auto isLauncher = [own](const QWindow* window) {
        return window && window != own && window->isVisible() && window->type() == Qt::Window &&
               !window->transientParent();
    };
    // The focused window may be the updater's own or a dialog, and then the search goes on through
    // the list.
    if (const QWindow* focused = QGuiApplication::focusWindow(); isLauncher(focused))
        return focused;
    for (const QWindow* window : QGuiApplication::topLevelWindows())
        if (isLauncher(window))
            return window;
    return nullptr;
}

} // namespace

// The labels, bar and buttons start without a parent; adding them to the card's layout, and the
// card to this window's layout, gives them their owner. Button texts and actions stay empty until
// present() sets them.
UpdaterWindow::UpdaterWindow(Text text, Look look)
    : m_text(std::move(text)), m_title(new QLabel), m_detail(new QLabel),
      m_progress(new QProgressBar), m_primary(new QPushButton), m_secondary(new QPushButton) {
    setObjectName(QStringLiteral("updaterWindow"));
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(lookStyleSheet(look));
    // The parameter `text` hides the method of that name and has been moved from, so the method is
    // named through this; it reads m_text, which is already set.
    setWindowTitle(this->text("updater.window.title"));
    setFixedWidth(420);

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("card"));
    m_title->setObjectName(QStringLiteral("title"));
    m_detail->setObjectName(QStringLiteral("detail"));
    m_title->setWordWrap(true);
    m_detail->setWordWrap(true);
    // The detail carries the feed's version text; a label in automatic format
    // would read markup in it (and fetch the images it names).
    m_title->setTextFormat(Qt::PlainText);
    m_detail->setTextFormat(Qt::PlainText);
    m_primary->setObjectName(QStringLiteral("primary"));
    m_secondary->setObjectName(QStringLiteral("secondary"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(8);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_secondary);
    buttons->addWidget(m_primary);
    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(22, 22, 22, 22);
    content->setSpacing(12);
    content->addWidget(m_title);
    content->addWidget(m_detail);
    content->addWidget(m_progress);
    content->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addWidget(card);

    connect(m_primary, &QPushButton::clicked, this, [this] {
        // The action is taken out before it runs, so a second click finds nothing to do. Both
        // handlers are emptied first because the action may lead straight to present(), and
        // clearing them afterwards would wipe the next phase's buttons.
        if (auto action = std::exchange(m_onPrimary, nullptr)) {
            m_onSecondary = nullptr;
            action();
        }
    });
    connect(m_secondary, &QPushButton::clicked, this, [this] {
        if (auto action = std::exchange(m_onSecondary, nullptr)) {
            m_onPrimary = nullptr;
            action();
        }
    });
}

QString UpdaterWindow::text(const char* key, const QVariantList& arguments) const {
    return m_text(QString::fromLatin1(key), arguments);
}

// Lists the keys this file passes to text(). A key added to a show method belongs here too, since
// text() accepts any string and does not check it against this list.
QStringList UpdaterWindow::textKeys() {
    return {QStringLiteral("updater.window.title"),
            QStringLiteral("updater.found.title"),
            QStringLiteral("updater.found.detail"),
            QStringLiteral("updater.found.install"),
            QStringLiteral("updater.later"),
            QStringLiteral("updater.uptodate.title"),
            QStringLiteral("updater.uptodate.detail"),
            QStringLiteral("updater.close"),
            QStringLiteral("updater.downloading.title"),
            QStringLiteral("updater.cancel"),
            QStringLiteral("updater.extracting.title"),
            QStringLiteral("updater.extracting.detail"),
            QStringLiteral("updater.ready.title"),
            QStringLiteral("updater.ready.detail"),
            QStringLiteral("updater.ready.install"),
            QStringLiteral("updater.installing.title"),
            QStringLiteral("updater.refused.title"),
            QStringLiteral("updater.checkFailed.title"),
            QStringLiteral("updater.checkFailed.unreachable"),
            QStringLiteral("updater.checkFailed.unreadable"),
            QStringLiteral("updater.failed.title"),
            QStringLiteral("updater.failed.detail")};
}

// Replaces the whole state, including actions still waiting: a question that is overtaken by the
// next phase gets no reply from here. An empty detail or button text hides that widget.
void UpdaterWindow::present(State state) {
    m_title->setText(state.title);
    m_detail->setText(state.detail);
    m_detail->setVisible(!state.detail.isEmpty());
    m_progress->setVisible(state.progress);
    // A range of 0 to 0 makes the bar a busy indicator, until showDownloadProgress gives it a real
    // range.
    m_progress->setRange(0, 0);
    m_primary->setText(state.primary);
    m_primary->setVisible(!state.primary.isEmpty());
    m_secondary->setText(state.secondary);
    m_secondary->setVisible(!state.secondary.isEmpty());
    m_onPrimary = std::move(state.onPrimary);
    m_onSecondary = std::move(state.onSecondary);
    // The size depends on the texts just set, so it is settled before the window is centred.
    adjustSize();
    // Centred only when it opens; between phases it stays where the user has moved it.
    const bool opening = !isVisible();
    if (opening)
        centreOnLauncher();
    show();
    // Its frame is known once it is shown.
    if (opening)
        centreOnLauncher();
    raise();
    activateWindow();
}

void UpdaterWindow::centreOnLauncher() {
    const QWindow* launcher = launcherWindow(windowHandle());
    if (!launcher)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(launcher->frameGeometry().center());
    if (const QScreen* screen = launcher->screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps the frame inside the usable screen area. QRect::right() is the last pixel inside,
        // hence the + 1: with room from 0 to 1919 and a frame 420 wide, the left edge may go up to
        // 1500. The inner max keeps the upper bound from falling below the lower one, which
        // std::clamp requires, so a frame too large for the room starts at its left or top edge.
        frame.moveLeft(std::clamp(frame.left(), room.left(),
                                  std::max(room.left(), room.right() - frame.width() + 1)));
        frame.moveTop(std::clamp(frame.top(), room.top(),
                                 std::max(room.top(), room.bottom() - frame.height() + 1)));
    }
    move(frame.topLeft());
}

// Accepting leaves the window open for the next phase to reuse, while Later hides it before
// replying. Closing the window counts as Later, because closeEvent runs the secondary action.
void UpdaterWindow::showUpdateFound(const UpdateItem& item, Reply reply) {
    present({text("updater.found.title"),
             text("updater.found.detail", {item.displayVersionString()}), false,
             text("updater.found.install"), [reply] { reply(true); }, text("updater.later"),
             [this, reply] {
                 hide();
                 reply(false);
             }});
}

void UpdaterWindow::showUpToDate() {
    present({text("updater.uptodate.title"), text("updater.uptodate.detail"), false,
             text("updater.close"), [this] { hide(); }, QString(), nullptr});
}

// Cancel is the secondary action, so Escape and closing the window cancel the download as well.
void UpdaterWindow::showDownloadStarted(std::function<void()> cancel) {
    present({text("updater.downloading.title"), QString(), true, QString(), nullptr,
             text("updater.cancel"), [this, cancel] {
                 hide();
                 cancel();
             }});
}

// Changes only the bar and leaves the Cancel action from showDownloadStarted in place. With an
// unknown length, given as zero or less, the bar stays a busy indicator.
void UpdaterWindow::showDownloadProgress(qint64 received, qint64 expected) {
    if (expected <= 0)
        return;
    // Per mille keeps the range inside an int for any length.
    m_progress->setRange(0, 1000);
    // Multiplied before dividing, or the whole-number division would give 0 until the end:
    // 5,000,000 of 20,000,000 bytes gives 250.
    m_progress->setValue(static_cast<int>(received * 1000 / expected));
}

// Has no buttons and no actions, so closing the window here only hides it and tells no one.
void UpdaterWindow::showExtracting() {
    present({text("updater.extracting.title"), text("updater.extracting.detail"), true, QString(),
             nullptr, QString(), nullptr});
}

// Answers like showUpdateFound: installing keeps the window up, and Later or closing hides it and
// replies false.
void UpdaterWindow::showReadyToInstall(const UpdateItem& item, Reply reply) {
    present({text("updater.ready.title"),
             text("updater.ready.detail", {item.displayVersionString()}), false,
             text("updater.ready.install"), [reply] { reply(true); }, text("updater.later"),
             [this, reply] {
                 hide();
                 reply(false);
             }});
}

void UpdaterWindow::showInstalling() {
    present({text("updater.installing.title"), QString(), true, QString(), nullptr, QString(),
             nullptr});
}

// Unlike the two failure states below, this one shows the error's own description to the user.
void UpdaterWindow::showRefusal(const UpdaterError& error) {
    present({text("updater.refused.title"), error.description, false, text("updater.close"),
             [this] { hide(); }, QString(), nullptr});
}

void UpdaterWindow::showCheckFailure(CheckFailure why, const UpdaterError& error) {
    Q_UNUSED(error); // its text is the developers' English; it went to the log
    present({text("updater.checkFailed.title"),
             text(why == CheckFailure::unreachable ? "updater.checkFailed.unreachable"
                                                   : "updater.checkFailed.unreadable"),
             false, text("updater.close"), [this] { hide(); }, QString(), nullptr});
}

void UpdaterWindow::showFailure(const UpdaterError& error) {
    Q_UNUSED(error); // its text is the developers' English; it went to the log
    present({text("updater.failed.title"), text("updater.failed.detail"), false,
             text("updater.close"), [this] { hide(); }, QString(), nullptr});
}

// Unlike closing, this sends no answer: the actions are dropped, and hide() raises no close event.
void UpdaterWindow::dismiss() {
    m_onPrimary = nullptr;
    m_onSecondary = nullptr;
    hide();
}

// A plain QWidget gives Escape no meaning. Going through close() makes it take the same path as
// the title bar's button, including the secondary action.
void UpdaterWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UpdaterWindow::closeEvent(QCloseEvent* event) {
    // Closing answers as the secondary button would; a phase without that button simply closes.
    if (auto action = std::exchange(m_onSecondary, nullptr)) {
        m_onPrimary = nullptr;
        action();
    }
    event->accept();
}

} // namespace hn
