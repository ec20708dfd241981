#include "platform/core/AtomicFile.h"
#include "platform/core/FileUserDefaults.h"
#include "support/ForkedWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hn {
namespace {

using ReadStep = FileUserDefaults::ReadStep;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QVariantMap fiftyValues() {
    QVariantMap values;
    for (int i = 0; i < 50; ++i)
        values.insert(QStringLiteral("key%1").arg(i, 2, 10, QLatin1Char('0')),
                      QStringLiteral("value %1").arg(i));
    return values;
}

// What a store made now finds in the file, without touching it: the file is read as bytes
// and decoded here, since a store would set a damaged one aside.
std::optional<QVariantMap> decoded(const QString& path) {
    try {
        return FileUserDefaults::decode(readAll(path));
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

class FileUserDefaultsTroubleTest : public ::testing::Test {
protected:
    void TearDown() override { AtomicFile::setStepHook(nullptr); }

    QString path() const { return dir.filePath(QStringLiteral("defaults.json")); }
    QStringList asideFiles() const {
        return QDir(dir.path()).entryList({QStringLiteral("*.corrupt-*")}, QDir::AllEntries);
    }
    QStringList everything() const {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    // A store whose reads fail with `error` at `step` while `failing` is set.
    FileUserDefaults::FileSystem failingReads(ReadStep step, int error) {
        FileUserDefaults::FileSystem fileSystem;
        fileSystem.readFault = [this, step, error](ReadStep at) {
            return *failing && at == step ? error : 0;
        };
        return fileSystem;
    }
    void watch(UserDefaults& store) {
        store.setTroubleHandler([this](const QString& what) { told << what; });
    }

    QTemporaryDir dir;
    std::shared_ptr<bool> failing = std::make_shared<bool>(false);
    QStringList told;
};

struct ReadFault {
    const char* name;
    ReadStep step;
    int error;
};

const ReadFault readFaults[] = {
    {"too many open files", ReadStep::open, EMFILE},
    {"no memory", ReadStep::open, ENOMEM},
    {"an I/O error at the open", ReadStep::open, EIO},
    {"an I/O error at the read", ReadStep::read, EIO},
};

// A read that fails for a reason of the system tells nothing about the file: the write
// fails and is told, the file stays as it was, and the next write keeps both changes.
TEST_F(FileUserDefaultsTroubleTest, AReadErrorBeforeAWriteLeavesTheFileAndTheNextWriteRetries) {
    int faults = 0;
    for (const ReadFault& fault : readFaults) {
        SCOPED_TRACE(fault.name);
        QFile::remove(path());
        told.clear();
        FileUserDefaults(path()).setValues(fiftyValues());
        const QByteArray before = readAll(path());
        FileUserDefaults store(path(), failingReads(fault.step, fault.error));
        watch(store);

        *failing = true;
        testing::internal::CaptureStderr();
        store.setValue("first", 1);
        testing::internal::GetCapturedStderr();
        *failing = false;
        ++faults;

        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QString::fromLocal8Bit(std::strerror(fault.error))))
            << told.first().toStdString();
        EXPECT_EQ(readAll(path()), before);
        EXPECT_EQ(asideFiles(), QStringList());

        store.setValue("second", 2);
        QVariantMap expected = fiftyValues();
        expected.insert("first", qint64(1));
        expected.insert("second", qint64(2));
        EXPECT_EQ(FileUserDefaults(path()).snapshot(), expected);
    }
    std::printf("[ faults ] %d read errors before a write\n", faults);
}

// At the start nothing is known of the settings then: the store starts empty and keeps its
// changes in memory, so the file, read later, still holds every value.
TEST_F(FileUserDefaultsTroubleTest, AReadErrorAtTheStartKeepsTheFileAndTheStoreInMemory) {
    int faults = 0;
    FileUserDefaults(path()).setValues(fiftyValues());
    const QByteArray before = readAll(path());
    for (const ReadFault& fault : readFaults) {
        SCOPED_TRACE(fault.name);
        told.clear();
        *failing = true;
        testing::internal::CaptureStderr();
        FileUserDefaults store(path(), failingReads(fault.step, fault.error));
        *failing = false;
        ++faults;
        watch(store);
        store.setValue("key00", QStringLiteral("changed"));
        store.setValue("new", true);
        testing::internal::GetCapturedStderr();

        EXPECT_FALSE(store.persists());
        EXPECT_EQ(store.snapshot(),
                  (QVariantMap{{"key00", QStringLiteral("changed")}, {"new", true}}));
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(QString::fromLocal8Bit(std::strerror(fault.error))))
            << told.first().toStdString();
        EXPECT_EQ(readAll(path()), before);
        EXPECT_EQ(asideFiles(), QStringList());
    }
    EXPECT_EQ(FileUserDefaults(path()).snapshot(), fiftyValues());
    std::printf("[ faults ] %d read errors at the start\n", faults);
}

// Errors that say the file itself is unusable (this user may not read it, it is a link)
// still set it aside, so the store can go on with a new one.
TEST_F(FileUserDefaultsTroubleTest, AFileThisUserMayNotReadIsStillSetAside) {
    for (const int error : {EACCES, ELOOP}) {
        SCOPED_TRACE(error);
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("defaults.json");
        writeAll(file, FileUserDefaults::encode(fiftyValues()));
        *failing = true;
        testing::internal::CaptureStderr();
        FileUserDefaults store(file, failingReads(ReadStep::open, error));
        *failing = false;
        store.setValue("after", 1);
        testing::internal::GetCapturedStderr();
        EXPECT_TRUE(store.persists());
        EXPECT_EQ(QDir(caseDir.path()).entryList({"*.corrupt-*"}, QDir::Files).size(), 1);
        EXPECT_EQ(FileUserDefaults(file).snapshot(), (QVariantMap{{"after", qint64(1)}}));
    }
}

// A store that can be neither read nor set aside keeps every change in memory and says so
// once, as a write that fails does.
TEST_F(FileUserDefaultsTroubleTest, AFileThatCanBeNeitherReadNorSetAsideIsToldOnce) {
    writeAll(path(), "not json");
    FileUserDefaults::FileSystem fileSystem;
    fileSystem.move = [](const QString&, const QString&) { return false; };
    testing::internal::CaptureStderr();
    FileUserDefaults store(path(), fileSystem);
    store.setValue("k", 1);
    watch(store);
    store.setValue("l", 2);
    store.setValue("k", 3);
    testing::internal::GetCapturedStderr();

    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().contains("could not be moved aside")) << told.first().toStdString();
    EXPECT_EQ(store.integerValue("k"), 3);
    EXPECT_EQ(readAll(path()), "not json");
}

struct Damage {
    const char* name;
    // The damaged file, from the good one's bytes.
    std::function<QByteArray(const QByteArray&)> spoil;
    // The store is made before the damage, so that a write finds it.
    bool sinceTheLoad;
};

// Killed at every step of setting a damaged file aside and keeping what it holds, the store
// leaves under its name the damaged file or the kept values, never nothing.
TEST_F(FileUserDefaultsTroubleTest, AKillWhileADamagedFileIsReplacedLeavesTheOldFileOrTheKeptOne) {
    const QByteArray good = FileUserDefaults::encode(fiftyValues());
    const std::vector<Damage> damages = {
        {"a value of an unknown type at the start",
         [](QByteArray bytes) {
             return bytes.replace("{\n    \"key00\"",
                                  "{\n    \"bad\": {\"int\": 5},\n    \"key00\"");
         },
         false},
        {"cut inside its last value", [](const QByteArray& bytes) { return bytes.chopped(12); },
         false},
        {"spoilt since the load",
         [](QByteArray bytes) {
             return bytes.replace("{\n    \"key00\"",
                                  "{\n    \"bad\": {\"int\": 5},\n    \"key00\"");
         },
         true},
    };
    int kills = 0;
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        const QByteArray damaged = damage.spoil(good);
        const auto prepare = [&] {
            for (const QString& name : everything())
                QFile::remove(dir.filePath(name));
            writeAll(path(), damage.sinceTheLoad ? good : damaged);
        };
        const auto work = [&](int n) {
            testing::internal::CaptureStderr();
            std::optional<FileUserDefaults> store;
            if (damage.sinceTheLoad) {
                store.emplace(path());
                writeAll(path(), damaged);
            }
            test::killAtStep(n);
            if (!store)
                store.emplace(path());
            store->setValue("after", true);
            return true;
        };
        const auto check = [&](int n) {
            SCOPED_TRACE(n);
            const QByteArray found = readAll(path());
            if (found == damaged)
                return;
            const std::optional<QVariantMap> kept = decoded(path());
            ASSERT_TRUE(kept.has_value()) << found.toStdString();
            const QVariantMap readable = FileUserDefaults::read(damaged).values;
            ASSERT_GE(readable.size(), 49);
            for (auto it = readable.begin(); it != readable.end(); ++it)
                EXPECT_EQ(kept->value(it.key()), it.value()) << it.key().toStdString();
            const QStringList aside = asideFiles();
            ASSERT_EQ(aside.size(), 1);
            EXPECT_EQ(readAll(dir.filePath(aside.first())), damaged);
        };
        const int here = test::killAtEveryStep(prepare, work, check);
        EXPECT_GT(here, 0);
        kills += here;
        const std::optional<QVariantMap> last = decoded(path());
        ASSERT_TRUE(last.has_value());
        EXPECT_TRUE(last->value("after").toBool());
    }
    std::printf("[ killed ] %d times, once at every step of replacing a damaged file\n", kills);
}

// Where the file cannot be linked aside, it is not replaced either: the store keeps its
// values in memory and says so.
TEST_F(FileUserDefaultsTroubleTest, ADamagedFileThatCannotBeLinkedAsideIsNeverOverwritten) {
    QByteArray damaged = FileUserDefaults::encode(fiftyValues());
    damaged.replace("{\n    \"key00\"", "{\n    \"bad\": {\"int\": 5},\n    \"key00\"");
    writeAll(path(), damaged);
    FileUserDefaults::FileSystem fileSystem;
    fileSystem.link = [](const QString&, const QString&) { return false; };
    testing::internal::CaptureStderr();
    FileUserDefaults store(path(), fileSystem);
    watch(store);
    store.setValue("after", 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.size(), 1);
    EXPECT_FALSE(store.persists());
    EXPECT_EQ(store.snapshot().size(), 51);
    EXPECT_EQ(readAll(path()), damaged);
    EXPECT_EQ(asideFiles(), QStringList());
}

// Another process holds the store's lock and does not let go (stopped, or hung): a store
// made meanwhile reads the file as it stands, a write stays in memory and is told, and once
// the lock is free the next write keeps both changes. Bounded, so a store that waits for
// ever fails the test instead of holding it.
TEST_F(FileUserDefaultsTroubleTest, ALockHeldByAnotherProcessHoldsNoStoreForEver) {
    FileUserDefaults(path()).setValues(fiftyValues());
    const QByteArray before = readAll(path());
    int hold[2];
    int held[2];
    ASSERT_EQ(::pipe(hold), 0);
    ASSERT_EQ(::pipe(held), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        ::alarm(120);
        const int fd =
            ::open(QFile::encodeName(path() + ".lock").constData(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
            ::_exit(1);
        char byte = 'l';
        if (::write(held[1], &byte, 1) != 1 || ::read(hold[0], &byte, 1) != 1)
            ::_exit(1);
        ::close(fd);
        if (::write(held[1], &byte, 1) != 1)
            ::_exit(1);
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1);

    const auto end = test::runForked(
        [&] {
            FileUserDefaults::FileSystem fileSystem;
            fileSystem.lockWait = std::chrono::milliseconds(100);
            testing::internal::CaptureStderr();
            FileUserDefaults store(path(), fileSystem);
            watch(store);
            const bool loaded = store.snapshot() == fiftyValues();
            store.setValue("first", 1);
            const bool toldOnce = told.size() == 1 && told.first().contains(".lock");
            const bool untouched = readAll(path()) == before;
            // Let go of the lock, and wait until it is free.
            char go = 'g';
            if (::write(hold[1], &go, 1) != 1 || ::read(held[0], &go, 1) != 1)
                return false;
            store.setValue("second", 2);
            const QVariantMap after = FileUserDefaults(path()).snapshot();
            testing::internal::GetCapturedStderr();
            return loaded && toldOnce && untouched && after.value("first") == qint64(1) &&
                   after.value("second") == qint64(2) && after.size() == 52;
        },
        60);
    if (end != test::WorkEnd::finished) {
        ::write(hold[1], &byte, 1);
    }
    int status = 0;
    ::waitpid(holder, &status, 0);
    for (const int fd : {hold[0], hold[1], held[0], held[1]})
        ::close(fd);
    EXPECT_EQ(end, test::WorkEnd::finished);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A value set as the store holds it writes nothing, so it cannot put back over what another
// program stored since; one of another type is a change and is written.
TEST_F(FileUserDefaultsTroubleTest, AValueAsItIsStoredIsNotWrittenAgain) {
    struct Case {
        const char* name;
        QVariant stored;
        QVariant set;
        bool written;
    };
    const std::vector<Case> cases = {
        {"the same text", QStringLiteral("1920x1080"), QStringLiteral("1920x1080"), false},
        {"the same list", QVariantList{1, "a"}, QVariantList{1, "a"}, false},
        {"the same data", QByteArray("{\"ets2\":{}}"), QByteArray("{\"ets2\":{}}"), false},
        {"a removal of an absent key", QVariant(), QVariant(), false},
        {"other text", QStringLiteral("1920x1080"), QStringLiteral("1600x900"), true},
        {"an integer for a Boolean", true, 1, true},
        {"a double for an integer", 1, 1.0, true},
        {"a list with a double for an integer", QVariantList{1}, QVariantList{1.0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        if (c.stored.isValid())
            FileUserDefaults(path()).setValue("k", c.stored);
        FileUserDefaults launcher(path());
        FileUserDefaults other(path());
        other.setValue("k", QStringLiteral("stored by another program"));
        const QByteArray before = readAll(path());
        int steps = 0;
        AtomicFile::setStepHook([&steps](AtomicFile::Step, const QString&) {
            ++steps;
            return 0;
        });
        launcher.setValue("k", c.set);
        AtomicFile::setStepHook(nullptr);
        EXPECT_EQ(steps > 0, c.written);
        if (!c.written)
            EXPECT_EQ(readAll(path()), before);
        else
            EXPECT_EQ(FileUserDefaults(path()).value("k"), UserDefaults::normalized("k", c.set));
    }
}

// A change that could not be kept goes with the next write, and only with it: a later write
// does not put it back over what another program stored since.
TEST_F(FileUserDefaultsTroubleTest, AChangeKeptLateIsNotWrittenAgainWithLaterOnes) {
    FileUserDefaults launcher(path());
    AtomicFile::setStepHook([](AtomicFile::Step step, const QString&) {
        return step == AtomicFile::Step::rename ? ENOSPC : 0;
    });
    testing::internal::CaptureStderr();
    launcher.setValue("language", QStringLiteral("de"));
    testing::internal::GetCapturedStderr();
    AtomicFile::setStepHook(nullptr);
    launcher.setValue("frame", 1);
    ASSERT_EQ(FileUserDefaults(path()).stringValue("language"), QStringLiteral("de"));

    FileUserDefaults(path()).setValue("language", QStringLiteral("hu"));
    launcher.setValue("frame", 2);
    EXPECT_EQ(FileUserDefaults(path()).stringValue("language"), QStringLiteral("hu"));
}

// The file spoilt after the store read it is set aside by the next write, not overwritten.
TEST_F(FileUserDefaultsTroubleTest, AFileSpoiltSinceTheLoadIsSetAsideByTheNextWrite) {
    FileUserDefaults(path()).setValues(fiftyValues());
    FileUserDefaults store(path());
    writeAll(path(), "{\"cut");
    testing::internal::CaptureStderr();
    store.setValue("after", 1);
    testing::internal::GetCapturedStderr();
    const QStringList aside = asideFiles();
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(dir.filePath(aside.first())), "{\"cut");
    EXPECT_EQ(FileUserDefaults(path()).snapshot(), (QVariantMap{{"after", qint64(1)}}));
}

} // namespace
} // namespace hn
