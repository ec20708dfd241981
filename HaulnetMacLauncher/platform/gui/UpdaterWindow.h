#pragma once

#include "platform/update/UpdateUserDriver.h"

#include <QColor>
#include <QVariantList>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace hn {

// The updater's own small window: an update found, its download, its check, ready to install,
// and a failure. It takes the launcher's look and texts from the caller, so the palette and the
// translation tables stay defined once, in the user interface. It opens centred on the
// launcher's window, and Escape closes it as its close button does.
class UpdaterWindow final : public QWidget, public UpdateUserDriver {
    Q_OBJECT

public:
    struct Look {
        QColor background;
        QColor surface;
        QColor accent;
        QColor muted;
        QColor line;
        QColor text;
        QString fontFamily;
    };
    // The text for a key, with its arguments (the launcher's own lookup).
    using Text = std::function<QString(const QString& key, const QVariantList& arguments)>;

    UpdaterWindow(Text text, Look look);

    void showUpdateFound(const UpdateItem& item, Reply reply) override;
    void showUpToDate() override;
    void showDownloadStarted(std::function<void()> cancel) override;
    void showDownloadProgress(qint64 received, qint64 expected) override;
    void showExtracting() override;
    void showReadyToInstall(const UpdateItem& item, Reply reply) override;
    void showInstalling() override;
    void showRefusal(const UpdaterError& error) override;
    void showCheckFailure(CheckFailure why, const UpdaterError& error) override;
    void showFailure(const UpdaterError& error) override;
    void dismiss() override;

    // Every key the window looks up, for the test that holds them against the tables.
    static QStringList textKeys();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // One state of the window: its texts and what its two buttons do (a button without a
    // text is hidden). Closing the window does what the second button does.
    struct State {
        QString title;
        QString detail;
        bool progress = false;
        QString primary;
        std::function<void()> onPrimary;
        QString secondary;
        std::function<void()> onSecondary;
    };
    void present(State state);
    // Over the middle of the launcher's window, inside its screen.
    void centreOnLauncher();
    QString text(const char* key, const QVariantList& arguments = {}) const;

    Text m_text;
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_progress;
    QPushButton* m_primary;
    QPushButton* m_secondary;
    std::function<void()> m_onPrimary;
    std::function<void()> m_onSecondary;
};

} // namespace hn
