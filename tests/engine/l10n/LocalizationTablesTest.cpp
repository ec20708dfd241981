/*
 * Collects localization keys by running a regular expression over the launcher's C++ and QML
 * files, then compares them with the JSON tables read from the source tree at run time. The first
 * test tries the scanner on a sample, because a key it overlooks would go unreported by the second
 * test, which looks up the collected keys in each language. The last test starts from the table
 * entries instead and compares their placeholders with the English text.
 */
#include "engine/core/LaunchIssue.h"
#include "engine/l10n/AppLanguage.h"
#include "kit/BuildPaths.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <gtest/gtest.h>

// Every key the program uses must be in the English, German and Hungarian
// tables, with the same placeholders as its English text. The keys are found
// the way L10n.h describes: string literals passed first to L, to
// LocalizedMessage or to HN_TR_KEY, plus the families listed by code.

namespace {

const QString sourceRoot =
    QString::fromStdString(hn::testkit::BuildPaths::sourceDir() + "/HaulnetMacLauncher");

QString unescaped(const QString& literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept; without this check the
        // ++i below would index past the string.
        if (literal[i] != '\\' || i + 1 == literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        // Only \n and \t change meaning; any other escaped character stands for itself, which
        // covers \" and \\.
        out += next == 'n' ? QChar('\n') : next == 't' ? QChar('\t') : next;
    }
    return out;
}

QStringList keysInText(const QString& text) {
    // The lookbehind rejects a name that merely ends in L, such as URL(, yet lets hn::L( and
    // Loc.L( through. Group 1 is the literal's body with its escapes still in place; an escaped
    // quote does not end it.
    static const QRegularExpression call(QStringLiteral(
        R"re((?<![\w])(?:L|LocalizedMessage(?:\s+\w+)?|LocalizedMessage::make|HN_TR_KEY)\s*[({]\s*)re"
        R"re((?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*|u8?)?"((?:[^"\\\n]|\\.)*)")re"));
    QStringList keys;
    for (auto it = call.globalMatch(text); it.hasNext();)
        keys << unescaped(it.next().captured(1));
    return keys;
}

// Key -> the files that use it, so a failure says where to look.
QMap<QString, QStringList> keysInSources() {
    // A sorted map, so the failure message lists missing keys in a stable order.
    QMap<QString, QStringList> keys;
    QDirIterator files(sourceRoot, {"*.cpp", "*.h", "*.qml"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QString& key : keysInText(QString::fromUtf8(file.readAll())))
            keys[key] << path.mid(sourceRoot.size() + 1);
    }
    for (const QString& key : hn::LaunchIssues::localizationKeys())
        keys[key] << QStringLiteral("LaunchIssues::localizationKeys()");
    return keys;
}

QJsonObject table(hn::AppLanguage language) {
    QFile file(sourceRoot + "/resources/" + hn::AppLanguages::rawValue(language) +
               ".lproj/Localizable.json");
    // ASSERT_ macros need a function returning void, so these checks only record the failure. The
    // object returned is then empty, and the caller goes on to report every used key as missing.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    EXPECT_TRUE(document.isObject()) << file.fileName().toStdString() << " is not a JSON object";
    return document.object();
}

// The placeholders of a text, in order, with positions spelled out, so that a
// translation that drops or swaps an argument is caught.
QStringList placeholders(const QString& text) {
    static const QRegularExpression placeholder(QStringLiteral(R"(%(?:(\d+)\$)?([@d%]))"));
    QStringList found;
    int next = 1;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        // "%%" has to be matched before it is skipped: in "%%d" the match uses up both percent
        // signs, so the d is not taken for a placeholder.
        if (match.captured(2) == "%")
            continue;
        // "%@ of %d" gives 1@ and 2d. A translation "%2$d / %1$@" gives 2d and 1@, equal after
        // sorting, whereas "%d / %@" gives 1d and 2@ and fails.
        const int position = match.captured(1).isEmpty() ? next++ : match.captured(1).toInt();
        found << QString::number(position) + match.captured(2);
    }
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

TEST(LocalizationTables, TheScannerFindsEveryMarkedForm) {
    const QString sample = QString::fromUtf8(R"src(
        L("a.plain"); hn::L("b.qualified", 3); L(QStringLiteral("c.literal"));
        LocalizedMessage("d.message"); LocalizedMessage::make("e.make", x);
        LocalizedMessage{"f.braced"}; LocalizedMessage status("g.declared");
        HN_TR_KEY("h.marked"); text: Loc.L("i.qml")
        L("Nem található \"palack\"."); URL("not.a.key"); myL("not.either"); L(variable);
    )src");
    const QStringList expected = {"a.plain",    "b.qualified",
                                  "c.literal",  "d.message",
                                  "e.make",     "f.braced",
                                  "g.declared", "h.marked",
                                  "i.qml",      QString::fromUtf8("Nem található \"palack\".")};
    EXPECT_EQ(keysInText(sample).join(" | ").toStdString(), expected.join(" | ").toStdString());
}

TEST(LocalizationTables, EveryUsedKeyHasATextInEveryLanguage) {
    const QMap<QString, QStringList> used = keysInSources();
    // A floor against a scan that finds next to nothing, for instance under a wrong root: the
    // loops below would then pass without checking anything.
    ASSERT_GE(used.size(), 24);
    const QJsonObject english = table(hn::AppLanguage::english);
    for (hn::AppLanguage language : hn::AppLanguages::allCases()) {
        const QJsonObject texts = language == hn::AppLanguage::english ? english : table(language);
        const std::string name = hn::AppLanguages::rawValue(language).toStdString();
        QStringList missing;
        for (auto it = used.begin(); it != used.end(); ++it) {
            // An absent key gives an undefined value, which fails isString() just as a number or
            // null does.
            const QJsonValue value = texts.value(it.key());
            if (!value.isString() || value.toString().trimmed().isEmpty() ||
                value.toString() == "__MISSING_LOCALIZATION__")
                missing << QStringLiteral("  \"%1\"  (%2)").arg(it.key(), it.value().join(", "));
        }
        EXPECT_TRUE(missing.isEmpty()) << name << ".lproj/Localizable.json lacks " << missing.size()
                                       << " key(s) the sources use:\n"
                                       << missing.join('\n').toStdString();
    }
}

TEST(LocalizationTables, TranslationsKeepThePlaceholdersOfTheEnglishText) {
    const QJsonObject english = table(hn::AppLanguage::english);
    for (hn::AppLanguage language : hn::AppLanguages::allCases()) {
        const QJsonObject texts = table(language);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            ASSERT_TRUE(it.value().isString()) << it.key().toStdString();
            // A Hungarian-sentence key is its own English fallback.
            const QString reference = english.value(it.key()).toString(it.key());
            // A key with a space is a sentence that can itself be shown as text, so its
            // placeholders must agree with the English ones too. When English lacks the key, the
            // reference is the key and this check holds trivially.
            if (it.key().contains(' ')) {
                EXPECT_EQ(placeholders(it.key()), placeholders(reference))
                    << it.key().toStdString();
            }
            EXPECT_EQ(placeholders(it.value().toString()), placeholders(reference))
                << hn::AppLanguages::rawValue(language).toStdString() << ": "
                << it.key().toStdString();
        }
    }
}
