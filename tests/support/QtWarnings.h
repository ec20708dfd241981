#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <string>

namespace hn::test {

// Records every warning Qt reports while it lives, from any thread, so a test can fail on the
// ones ordinary use must never print ("QProcess: Destroyed while process ... is still
// running.", "QIODevice::read (...): device not open").
class QtWarnings {
public:
    QtWarnings() {
        const QMutexLocker lock(&s_lock);
        s_messages.clear();
        m_previous = qInstallMessageHandler(&QtWarnings::record);
    }
    ~QtWarnings() { qInstallMessageHandler(m_previous); }
    QtWarnings(const QtWarnings&) = delete;
    QtWarnings& operator=(const QtWarnings&) = delete;

    static QStringList messages() {
        const QMutexLocker lock(&s_lock);
        return s_messages;
    }
    // Every recorded warning, one a line, as a test prints it.
    static std::string text() { return messages().join(u'\n').toStdString(); }

private:
    static void record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        const QMutexLocker lock(&s_lock);
        s_messages << text;
    }

    static inline QMutex s_lock;
    static inline QStringList s_messages;
    QtMessageHandler m_previous = nullptr;
};

} // namespace hn::test
