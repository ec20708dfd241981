#pragma once

#include <QTranslator>

namespace hn {

// Routes the QML views' qsTr("key") through the launcher's own text lookup
// (L), so the views use the same tables as the rest of the program, and a
// change of language re-evaluates exactly the bindings that show text
// (QQmlEngine::retranslate).
class LTranslator final : public QTranslator {
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }
};

} // namespace hn
