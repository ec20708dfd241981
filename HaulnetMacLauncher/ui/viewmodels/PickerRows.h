#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQmlIntegration/qqmlintegration.h>
#include <optional>

namespace hn {

// The option rows of the pickers over small enumerations: each row is a
// {"text", "value"} map; the picker shows the text verbatim and binds the
// value. QML sees the singleton PickerRows.
class PickerRows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static QVariantMap pickerItemRow(const QVariant& value, const QString& text);
    // English, Deutsch, Magyar; values are the language raw values.
    Q_INVOKABLE static QVariantList languagePickerItems();
    // The two games by full name; values are the full names.
    Q_INVOKABLE static QVariantList gamePickerItems();
    // The bottle's folder name tagged with its path, so two bottles with the
    // same name in different places stay distinct choices.
    Q_INVOKABLE static QVariantMap bottlePickerRow(const QString& bottlePath);
    Q_INVOKABLE static QVariantList bottlePickerItems(const QStringList& bottlePaths);
    // A bottle picker's options: one row per bottle, or, while no bottle is
    // listed, only "Nincs palack" with the empty path as its value.
    static QVariantList bottlePickerOptions(const QStringList& bottlePaths);
    // What a bottle picker says under itself once the user chose `refusedPath`, a folder
    // that is no bottle; "" while there is none.
    static QString bottleRefusal(const QString& refusedPath);
    // The place of the row holding `value`, or -1.
    static int indexOfValue(const QVariantList& rows, const QVariant& value);
    // The value of the row at `index`, or nothing when there is no such row.
    static std::optional<QVariant> valueAt(const QVariantList& rows, int index);
};

} // namespace hn
