/*
 * Pins down how format() fills %@ and %d from a list of variants, and which variants
 * LocalizedMessage::make produces for such a list. A table of cases covers ordinary, malformed and
 * empty input; two more tests cover the default locale and the conversion of C++ values.
 */
#include "engine/l10n/PrintfFormatter.h"

#include "engine/l10n/LocalizedMessage.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace PrintfFormatter = hn::PrintfFormatter;

namespace {

struct Case {
    const char* format;
    QVariantList arguments;
    const char* expected;
};

} // namespace

TEST(PrintfFormatter, FillsPlaceholdersAndNeverCrashesOnBadOnes) {
    // A placeholder with no argument stays as written, while an argument that is present but null
    // or empty becomes an em dash. The letter does not restrict the type: %d given "seven" prints
    // seven.
    const std::vector<Case> cases = {
        {"Bottle %@ ready", {"Steam"}, "Bottle Steam ready"},
        {"Attempt %d/3", {qint64(2)}, "Attempt 2/3"},
        {"%@ and %d", {"a", qint64(-5)}, "a and -5"},
        {"100%% of %@", {"files"}, "100% of files"},
        {"%%d stays", {qint64(1)}, "%d stays"},
        {"big %d", {qint64(1234567890123)}, "big 1234567890123"},
        {"max %d", {std::numeric_limits<qint64>::min()}, "max -9223372036854775808"},
        {"unsigned %d", {std::numeric_limits<quint64>::max()}, "unsigned 18446744073709551615"},
        {"missing %@ and %d", {"one"}, "missing one and %d"},
        {"none %@", {}, "none %@"},
        {"number as text %@", {qint64(7)}, "number as text 7"},
        {"text as number %d", {"seven"}, "text as number seven"},
        {"double %d", {2.5}, "double 2.5"},
        {"unknown %s %x %5 %", {"a"}, "unknown %s %x %5 %"},
        {"trailing %", {"a"}, "trailing %"},
        {"reordered %2$@ %1$@", {"first", "second"}, "reordered second first"},
        {"positional out of range %3$d %0$@", {"a"}, "positional out of range %3$d %0$@"},
        {"extra arguments %@", {"a", "b", qint64(3)}, "extra arguments a"},
        {"unicode %@ ő", {QString::fromUtf8("Gépjármű")}, "unicode Gépjármű ő"},
        // A missing value shows as an em dash, never as nothing.
        {"goes to %@.", {QString()}, "goes to \u2014."},
        {"empty %@ and %d", {QStringLiteral(""), QVariant()}, "empty \u2014 and \u2014"},
        {"reordered empty %2$@ %1$@", {"first", QString()}, "reordered empty \u2014 first"},
        {"a blank is a value %@", {" "}, "a blank is a value  "},
        {"zero is a value %d %@", {qint64(0), false}, "zero is a value 0 false"},
    };
    for (const Case& c : cases) {
        // All cases share one EXPECT_EQ line, so the trace tells which format failed.
        SCOPED_TRACE(c.format);
        EXPECT_EQ(PrintfFormatter::format(QString::fromUtf8(c.format), c.arguments),
                  QString::fromUtf8(c.expected));
    }
}

TEST(PrintfFormatter, IntegersHaveNoGroupingWhateverTheDefaultLocale) {
    // A default-constructed QLocale copies the current default. It is put back at the end because
    // the default is process-wide and would leak into later tests.
    const QLocale previous;
    // German formatting would group the number as 1.048.576, so a formatter that followed the
    // default locale would fail here.
    for (const char* name : {"de_DE", "hu_HU", "en_US"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(name)));
        EXPECT_EQ(PrintfFormatter::format("%d MB", {qint64(1048576)}), "1048576 MB") << name;
    }
    QLocale::setDefault(previous);
}

TEST(PrintfFormatter, TheMessageMakerTurnsCppValuesIntoFormatArguments) {
    const auto message = hn::LocalizedMessage::make("k", "text", QStringLiteral("q"), 3, true,
                                                    std::numeric_limits<quint64>::max(), 1.5);
    const QVariantList args = message.arguments();
    // The key "k" is not an argument; "text" is args[0], followed by the five values after it.
    ASSERT_EQ(args.size(), 6);
    EXPECT_EQ(args[0].typeId(), QMetaType::QString);
    EXPECT_EQ(args[1].typeId(), QMetaType::QString);
    EXPECT_EQ(args[2].typeId(), QMetaType::LongLong);
    EXPECT_EQ(args[3].toLongLong(), 1);
    // This value exceeds the signed 64-bit range, so it is checked by its printed digits: a
    // conversion to qint64 would show -1.
    EXPECT_EQ(PrintfFormatter::format("%d", {args[4]}), "18446744073709551615");
    EXPECT_EQ(args[5].typeId(), QMetaType::Double);
}
