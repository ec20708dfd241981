/*
 * Collects the raw material of a diagnostics report from a launcher model and a description of the
 * machine, and checks where each value comes from. The fixture builds both on a temporary home, so
 * nothing is read from the real machine's bundles. One test rewrites the property lists of two
 * bundles and follows the version texts; the other compares the remaining values with the model
 * and the machine. The collected values are a snapshot: a later change shows up in the next
 * collect.
 */
#include "services/diagnostics/DiagnosticsInputs.h"

#include "platform/core/MemoryUserDefaults.h"
#include "platform/fakes/FakeMicrophoneAccess.h"
#include "support/HomeModelSetup.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace hn {
namespace {

QString q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// Each check as one line, so two evaluations (whose rows have new identities) compare.
QStringList lines(const QList<EnvironmentCheck>& checks) {
    // Title, detail and state are joined by '|', as in "title|detail|1", with 1 for a check that
    // is ok and 0 for one that is not.
    QStringList out;
    for (const EnvironmentCheck& check : checks)
        out << check.title() + u'|' + check.detail() + u'|' + (check.ok() ? u'1' : u'0');
    return out;
}

// A launcher model on a temporary home (American Truck Simulator chosen, so no
// default stands in for it) and a machine of the test's own.
class DiagnosticsInputsTest : public testing::Test {
protected:
    // The Qt application has to exist before the first fixture builds its model.
    static void SetUpTestSuite() { test::coreApplication(); }

    DiagnosticsInputsTest() {
        model = std::make_unique<LauncherModel>(test::homeModelSetup(home, defaults));
        model->setGame(GameKind::ats);
        // This Bundle is made once, while the versions test replaces the Info.plist behind it
        // between calls, so the values have to be read from disk at the time of the collect.
        machine.application = Bundle(q(home.root() / "Launcher.app"));
        machine.crossOverApp = q(home.root() / "CrossOver.app");
        // A pointer to the fixture's own fake, so that a test can change the status later and
        // collect again.
        machine.microphone = &microphone;
        machine.systemVersion = QStringLiteral("Debian 13");
        machine.home = QStringLiteral("/home/player");
    }

    // An Info.plist holding `entries` (keys and values of a property-list dictionary).
    void writeInfo(const char* bundle, const QString& entries) const {
        const QString contents = q(home.root() / bundle / "Contents");
        // A failed assertion leaves this helper but not the calling test, which goes on and then
        // fails on the versions.
        ASSERT_TRUE(QDir().mkpath(contents));
        QFile file(contents + QStringLiteral("/Info.plist"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                   entries.toUtf8() + "</dict></plist>\n");
    }

    // The order of the members matters: the model is built from home and defaults, and machine
    // points to microphone. Members are destroyed in reverse, so what is used outlives its user.
    testkit::TemporaryHome home;
    MemoryUserDefaults defaults;
    std::unique_ptr<LauncherModel> model;
    FakeMicrophoneAccess microphone{MicrophoneAuthorization::denied};
    DiagnosticsInputs::Machine machine;
};

TEST_F(DiagnosticsInputsTest, VersionsComeFromTheBundlesTextsOrFallBack) {
    const QString launcher =
        QStringLiteral("<key>CFBundleShortVersionString</key><string>1.5.0</string>"
                       "<key>CFBundleVersion</key><string>150</string>");
    // No build number here, since the inputs have a build for the launcher only.
    const QString crossOver =
        QStringLiteral("<key>CFBundleShortVersionString</key><string>24.0.5</string>");
    // Valid property lists with the right keys but integer values: they count as missing and are
    // not turned into text.
    const QString numbers =
        QStringLiteral("<key>CFBundleShortVersionString</key><integer>15</integer>"
                       "<key>CFBundleVersion</key><integer>150</integer>");
    // Absent and empty are separate cases. std::nullopt writes no Info.plist, while an empty
    // QString writes one with an empty dictionary; both must end in the same fallbacks, "?" for
    // the launcher and "unavailable" for CrossOver.
    const struct {
        const char* name;
        std::optional<QString> launcher; // none: no Info.plist at all
        std::optional<QString> crossOver;
        const char* version;
        const char* build;
        const char* crossOverVersion;
    } cases[] = {
        {"both bundles say", launcher, crossOver, "1.5.0", "150", "24.0.5"},
        {"no bundles", std::nullopt, std::nullopt, "?", "?", "unavailable"},
        {"numbers, not texts", numbers, numbers, "?", "?", "unavailable"},
        {"no keys", QString(), QString(), "?", "?", "unavailable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row wrote, or a row without bundles would find the old
        // versions. For a folder that does not exist this does nothing.
        QDir(q(home.root() / "Launcher.app")).removeRecursively();
        QDir(q(home.root() / "CrossOver.app")).removeRecursively();
        if (c.launcher)
            writeInfo("Launcher.app", *c.launcher);
        if (c.crossOver)
            writeInfo("CrossOver.app", *c.crossOver);
        const DiagnosticsInputs inputs = DiagnosticsInputs::collect(*model, machine);
        EXPECT_EQ(inputs.version, QString::fromUtf8(c.version));
        EXPECT_EQ(inputs.build, QString::fromUtf8(c.build));
        EXPECT_EQ(inputs.crossOverVersion, QString::fromUtf8(c.crossOverVersion));
    }
}

TEST_F(DiagnosticsInputsTest, TheRestComesFromTheModelAndTheMachine) {
    const DiagnosticsInputs inputs = DiagnosticsInputs::collect(*model, machine);
    EXPECT_EQ(inputs.game, QStringLiteral("American Truck Simulator"));
    // The status is a plain number in the inputs: 2 for denied here and 1 for restricted below.
    EXPECT_EQ(inputs.microphoneStatus, 2) << "denied";
    EXPECT_EQ(inputs.systemVersion, QStringLiteral("Debian 13"));
    EXPECT_EQ(inputs.home, QStringLiteral("/home/player"));
    EXPECT_EQ(inputs.console, model->logText());
    // Without this, the comparison above would also hold for two empty texts.
    EXPECT_FALSE(inputs.console.isEmpty());
    EXPECT_EQ(inputs.gameLog, q(home.documents() / "American Truck Simulator/game.log.txt"));
    EXPECT_EQ(inputs.clientLogFolder, q(home.documents() / "Dravik/logs"));
    ASSERT_FALSE(inputs.checks.isEmpty());
    // Compared as lines because the two lists come from separate evaluations.
    EXPECT_EQ(lines(inputs.checks), lines(model->checks()));

    // Changed after the first collect: the new status must come through the pointer in machine,
    // with no need to set up the machine again.
    microphone.setStatus(MicrophoneAuthorization::restricted);
    EXPECT_EQ(DiagnosticsInputs::collect(*model, machine).microphoneStatus, 1);
}

} // namespace
} // namespace hn
