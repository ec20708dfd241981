#pragma once

#include <QSet>
#include <QString>
#include <QTranslator>

namespace hn {

// Routes the QML views' qsTr("key") through the launcher's own text lookup
// (L), so the views use the same tables as the rest of the program, and a
// change of language re-evaluates exactly the bindings that show text
// (QQmlEngine::retranslate).
//
// Only the views' own contexts (a view's file name without ".qml") are
// translated. Qt asks installed translators for its own texts too (error
// strings of files and sockets, from any thread and at any moment); those
// stay Qt's, and the lookup is never entered from inside Qt's internals.
class LTranslator final : public QTranslator {
    Q_OBJECT
public:
    explicit LTranslator(QSet<QString> viewContexts, QObject* parent = nullptr);

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }

private:
    QSet<QString> m_viewContexts;
};

} // namespace hn
