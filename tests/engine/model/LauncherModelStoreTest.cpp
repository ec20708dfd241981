#include "LauncherModelTest.h"
#include "engine/l10n/L10n.h"
#include "kit/BuildPaths.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/FileUserDefaults.h"

namespace hn {
namespace {

// The English table of the source tree in a bundle of its own, so the console's text is the
// real one.
class EnglishTexts {
public:
    EnglishTexts() {
        QDir(bundle.path()).mkpath("Contents/Resources/en.lproj");
        QFile::copy(QString::fromStdString(testkit::BuildPaths::sourceDir()) +
                        "/HaulnetMacLauncher/resources/en.lproj/Localizable.json",
                    bundle.filePath("Contents/Resources/en.lproj/Localizable.json"));
        L10n::setDefaultBundle(Bundle(bundle.path()));
    }
    ~EnglishTexts() { L10n::setDefaultBundle(std::nullopt); }

private:
    QTemporaryDir bundle;
};

TEST_F(LauncherModelTest, AStoreThatCannotBeWrittenIsToldInTheConsoleOnce) {
    const EnglishTexts texts;
    defaults = std::make_shared<FileUserDefaults>(at("config/defaults.json"));
    AtomicFile::setStepHook([](AtomicFile::Step step, const QString&) {
        return step == AtomicFile::Step::rename ? ENOSPC : 0;
    });
    testing::internal::CaptureStderr();
    auto m = model();
    m->setDesktopSize("1600x900");
    m->setSkipIntro(false);
    QCoreApplication::processEvents();
    testing::internal::GetCapturedStderr();
    AtomicFile::setStepHook(nullptr);

    const QString line = "The settings could not be saved (";
    EXPECT_EQ(m->logText().count(line), 1) << m->logText().toStdString();
    EXPECT_TRUE(m->logText().contains("No space left on device")) << m->logText().toStdString();
}

} // namespace
} // namespace hn
