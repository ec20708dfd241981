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

// A store that knows whether someone listens for its trouble.
class ListenedStore : public MemoryUserDefaults {
public:
    void setTroubleHandler(TroubleHandler handler) override {
        listened = static_cast<bool>(handler);
        MemoryUserDefaults::setTroubleHandler(std::move(handler));
    }
    bool listened = false;
};

// The store outlives the models made on it (it is the process's): a model gone leaves no
// handler behind that a later trouble of the store would call into.
TEST_F(LauncherModelTest, AModelGoneLeavesNoTroubleHandlerWithTheStore) {
    auto store = std::make_shared<ListenedStore>();
    defaults = store;
    auto m = model();
    EXPECT_TRUE(store->listened);
    m.reset();
    EXPECT_FALSE(store->listened);
}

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

// A store that could not read its file at the start keeps the settings in memory only; the
// console says so once, though no change has failed yet.
TEST_F(LauncherModelTest, AStoreThatCouldNotBeReadAtTheStartIsToldInTheConsoleOnce) {
    const EnglishTexts texts;
    const QString file = at("config/defaults.json");
    FileUserDefaults(file).setValue("desktopSize", QStringLiteral("1600x900"));
    FileUserDefaults::FileSystem fileSystem;
    fileSystem.readFault = [](FileUserDefaults::ReadStep) { return EMFILE; };
    testing::internal::CaptureStderr();
    defaults = std::make_shared<FileUserDefaults>(file, fileSystem);
    auto m = model();
    m->setDesktopSize("1280x720");
    QCoreApplication::processEvents();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(m->logText().count("The settings could not be saved ("), 1)
        << m->logText().toStdString();
    EXPECT_EQ(FileUserDefaults(file).stringValue("desktopSize"), QStringLiteral("1600x900"));
}

// A start shows what it loaded and writes back nothing of it, so what another program
// stored between the start's load and its first steps (an import by another launcher, a
// "defaults write") stays as that program left it.
TEST_F(LauncherModelTest, AStartWritesBackNothingItLoaded) {
    const QString file = at("config/defaults.json");
    const QString first = bottle("First", true, true);
    const QString second = bottle("Second", true, true);
    defaults = std::make_shared<FileUserDefaults>(file);
    {
        auto m = model();
        m->setSelectedBottlePath(first);
        m->setDesktopSize("1600x900");
        m->setUseWineDesktop(true);
        m->setSkipIntro(false);
    }
    defaults = std::make_shared<FileUserDefaults>(file);
    // Another program changes every setting the start reads, after the start's load.
    FileUserDefaults other(file);
    QVariantMap changed = other.snapshot();
    QByteArray profiles = changed.value(GameProfiles::defaultsKey).toByteArray();
    profiles.replace("1600x900", "2560x1440").replace("First", "Second");
    changed.insert(GameProfiles::defaultsKey, profiles);
    changed.insert("selectedBottlePath", second);
    changed.insert("desktopSize", QStringLiteral("2560x1440"));
    changed.insert("useWineDesktop", false);
    other.setValues(changed);
    const QVariantMap stored = FileUserDefaults(file).snapshot();
    ASSERT_EQ(stored, changed);

    std::vector<AtomicFile::Step> steps;
    AtomicFile::setStepHook([&steps, file](AtomicFile::Step step, const QString& path) {
        if (path == file)
            steps.push_back(step);
        return 0;
    });
    auto m = model();
    AtomicFile::setStepHook(nullptr);
    EXPECT_EQ(m->desktopSize(), "1600x900");
    EXPECT_EQ(steps.size(), 0u);
    EXPECT_EQ(FileUserDefaults(file).snapshot(), stored);
}

} // namespace
} // namespace hn
