/*
 * Expands a format string in one left-to-right pass, copying ordinary characters and replacing
 * each recognised placeholder with an argument. The scan picks the argument, and the helpers
 * decide how its value is written, with missing values caught before the conversion letter
 * matters. Substituted text goes straight to the output and is not scanned again, so a percent
 * sign inside an argument stays literal.
 */
#include "engine/l10n/PrintfFormatter.h"

#include <QLocale>

namespace hn::PrintfFormatter {
namespace {

bool isInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// What a value the caller does not have (an empty text, no value at all)
// shows as, so a sentence never reads with a gap.
const QString kMissing = QStringLiteral("\u2014");

// Zero and false are values and do not count as missing.
bool isMissing(const QVariant& value) {
    return !value.isValid() || value.isNull() ||
           (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

// Floating-point values get the fewest digits that read back as the same double: 0.1 gives "0.1".
QString asText(const QVariant& value) {
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

// Unsigned 64-bit types go first, as toLongLong cannot hold values above 2^63 - 1.
QString asInteger(const QVariant& value) {
    if (value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::ULong)
        return QString::number(value.toULongLong());
    if (isInteger(value))
        return QString::number(value.toLongLong());
    return asText(value);
}

} // namespace

QString format(const QString& format, const QVariantList& arguments) {
    QString out;
    out.reserve(format.size() + 16 * arguments.size());
    qsizetype next = 0; // the argument the next unnumbered placeholder takes
    const qsizetype size = format.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = format.at(i);
        if (c != QLatin1Char('%') || i + 1 >= size) {
            out.append(c);
            continue;
        }
        if (format.at(i + 1) == QLatin1Char('%')) {
            out.append(QLatin1Char('%'));
            ++i;
            continue;
        }
        // Optional "<n>$" position, then the conversion character.
        qsizetype j = i + 1;
        bool positional = false;
        qsizetype position = 0;
        qsizetype digitsEnd = j;
        while (digitsEnd < size && format.at(digitsEnd).isDigit() && digitsEnd - j < 4)
            ++digitsEnd;
        // In "%5d" no "$" follows the digit, so j stays on the 5: only the "%" is copied, and the
        // scan goes on at the 5.
        if (digitsEnd > j && digitsEnd < size && format.at(digitsEnd) == QLatin1Char('$')) {
            positional = true;
            position = format.mid(j, digitsEnd - j).toLongLong() - 1; // "%0$" gives -1: no argument
            j = digitsEnd + 1;
        }
        const QChar conversion = j < size ? format.at(j) : QChar();
        if (conversion != QLatin1Char('@') && conversion != QLatin1Char('d')) {
            out.append(c); // not a placeholder: keep it as written
            continue;
        }
        // Numbered placeholders leave next alone: "%2$@ %@" takes the second argument, then the
        // first.
        const qsizetype index = positional ? position : next++;
        if (index < 0 || index >= arguments.size()) {
            out.append(QStringView(format).mid(i, j - i + 1));
        } else if (isMissing(arguments.at(index))) {
            out.append(kMissing);
        } else if (conversion == QLatin1Char('d')) {
            out.append(asInteger(arguments.at(index)));
        } else {
            out.append(asText(arguments.at(index)));
        }
        // j is on the conversion character; the loop's own increment steps past it.
        i = j;
    }
    return out;
}

} // namespace hn::PrintfFormatter
