#include "engine/l10n/AppLanguage.h"
#include "kit/BuildPaths.h"
#include "platform/gui/UpdaterWindow.h"
#include "ui/support/ViewSources.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace hn {
namespace {

QJsonObject table(AppLanguage language) {
    QFile file(QString::fromStdString(hn::testkit::BuildPaths::sourceDir() +
                                      "/HaulnetMacLauncher/resources/%1.lproj/Localizable.json")
                   .arg(AppLanguages::rawValue(language)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void expectInEveryTable(const QStringList& keys) {
    for (AppLanguage language : AppLanguages::allCases()) {
        const QJsonObject entries = table(language);
        ASSERT_FALSE(entries.isEmpty()) << AppLanguages::rawValue(language).toStdString();
        for (const QString& key : keys) {
            EXPECT_TRUE(entries.value(key).isString())
                << AppLanguages::rawValue(language).toStdString() << " lacks \""
                << key.toStdString() << '"';
        }
    }
}

// The views ask for their texts with qsTr("key"), which the launcher routes
// through its own lookup; each such key must be in all three tables.
TEST(TextKeysTest, EveryKeyOfTheViewsIsInEveryTable) {
    static const QRegularExpression pattern(QStringLiteral(R"(qsTr\(\s*"((?:[^"\\]|\\.)*)\")"));
    QStringList keys;
    for (const QFileInfo& source : test::viewSources()) {
        QFile file(source.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        for (const QRegularExpressionMatch& match :
             pattern.globalMatch(QString::fromUtf8(file.readAll())))
            keys << match.captured(1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    }
    ASSERT_GT(keys.size(), 5);
    expectInEveryTable(keys);
}

// The updater's window is no view of the module: it names its keys itself.
TEST(TextKeysTest, EveryKeyOfTheUpdaterWindowIsInEveryTable) {
    expectInEveryTable(UpdaterWindow::textKeys());
}

} // namespace
} // namespace hn
