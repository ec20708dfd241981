// The files a launch writes into folders that others may reach: the launch script, the
// bottle's restart marker and the bottle's cxbottle.conf. Each is written as a new file that
// has its final mode before its first byte and is then renamed over the name.
#include "engine/bottle/BottleLayout.h"
#include "engine/graphics/CompatibilityProfile.h"
#include "engine/launch/LaunchFiles.h"
#include "engine/launch/run/BottleConfiguration.h"
#include "kit/FileSizeLimit.h"
#include "kit/TemporaryDirectory.h"

#include <QUuid>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace hn {
namespace {

namespace fs = std::filesystem;

// Without the graphics section, so that applying the profile changes it.
const std::string kConfiguration = "[Bottle]\nName = \"Steam\"\n";
const QUuid kToken("{0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}");

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A data folder and a bottle whose cxbottle.conf (mode 0640) lacks the graphics settings.
struct Scene {
    Scene() {
        root.writeFile("bottle/" + BottleLayout::configurationFileName.toStdString(),
                       kConfiguration);
        fs::permissions(configuration(), fs::perms(0640));
        fs::create_directories(root.path() / "data");
    }
    QString bottle() const { return QString::fromStdString((root.path() / "bottle").string()); }
    QString data() const { return QString::fromStdString((root.path() / "data").string()); }
    fs::path configuration() const { return root.path() / "bottle" / "cxbottle.conf"; }

    testkit::TemporaryDirectory root{"hn-launch-writes"};
};

struct Written {
    const char* name;
    fs::path (*path)(const Scene&);
    void (*write)(const Scene&);
    mode_t mode;
    // A file-size limit that fails this file's write half-way but lets every file that the
    // same call writes before it through.
    off_t failingLimit;
    // The file is read before it is written, and what is read is never reached through a link.
    bool readFirst;
};

void applyProfile(const Scene& scene) {
    BottleConfiguration::apply(scene.bottle(), scene.data());
}

const Written kWritten[] = {
    {"launch script",
     [](const Scene& s) {
         return fs::path(LaunchFiles(s.data(), kToken).scriptPath().toStdString());
     },
     [](const Scene& s) { LaunchFiles(s.data(), kToken).writeScript("#!/bin/zsh\nexit 0"); }, 0700,
     1, false},
    {"restart marker",
     [](const Scene& s) {
         return fs::path(CompatibilityProfile::restartMarker(s.data(), s.bottle()).toStdString());
     },
     applyProfile, 0600, 1, false},
    // The marker ("pending\n", 8 bytes) comes first; the configuration keeps its own mode.
    {"cxbottle.conf", [](const Scene& s) { return s.configuration(); }, applyProfile, 0640, 8,
     true},
};

class LaunchFileWritesTest : public ::testing::Test {
protected:
    // A mode taken from the umask would show as group- and world-readable.
    void SetUp() override { m_mask = ::umask(022); }
    void TearDown() override { ::umask(m_mask); }

private:
    mode_t m_mask = 0;
};

TEST_F(LaunchFileWritesTest, ALinkPlantedAtTheNameIsReplacedAndItsTargetLeftAlone) {
    for (const Written& w : kWritten) {
        SCOPED_TRACE(w.name);
        Scene scene;
        const fs::path target = scene.root.writeFile("elsewhere", kConfiguration);
        fs::permissions(target, fs::perms(0640)); // the mode cxbottle.conf had
        const fs::path name = w.path(scene);
        fs::create_directories(name.parent_path());
        fs::remove(name);
        fs::create_symlink(target, name);

        if (w.readFirst) {
            // Refused before anything is written: the link and its target stay as they were.
            EXPECT_THROW(w.write(scene), BottleConfiguration::UnreadableFile);
            EXPECT_TRUE(fs::is_symlink(name));
            EXPECT_EQ(contents(target), kConfiguration);
            continue;
        }
        w.write(scene);

        EXPECT_FALSE(fs::is_symlink(name));
        EXPECT_TRUE(fs::is_regular_file(name));
        EXPECT_EQ(modeOf(name), w.mode);
        EXPECT_EQ(contents(target), kConfiguration);
    }
}

TEST_F(LaunchFileWritesTest, AWriteThatFailsLeavesTheOldFileAndHadTheFinalModeFromItsFirstByte) {
    for (const Written& w : kWritten) {
        SCOPED_TRACE(w.name);
        Scene scene;
        const fs::path name = w.path(scene);
        if (!fs::exists(name)) {
            fs::create_directories(name.parent_path());
            scene.root.writeFile(fs::relative(name, scene.root.path()), "old\n");
        }
        const std::string old = contents(name);
        const auto before = entries(name.parent_path());

        std::vector<mode_t> modes;
        {
            testkit::FileSizeLimit limit(w.failingLimit);
            EXPECT_THROW(w.write(scene), std::runtime_error);
            modes = limit.modesAtTheLimit();
        }

        EXPECT_EQ(contents(name), old);
        EXPECT_EQ(entries(name.parent_path()), before); // nothing half-written left beside it
        EXPECT_EQ(modes, std::vector<mode_t>{w.mode});
    }
}

} // namespace
} // namespace hn
