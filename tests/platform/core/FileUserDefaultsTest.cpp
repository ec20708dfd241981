/*
 * Checks the settings store kept in a JSON file: what it reads back, how it replaces the file, and
 * what it does when the file is damaged or a write fails. Most tests write through one store and
 * judge the result through a second one made on the same path, so that the file is tested and not
 * the first store's memory. Failures are brought about by a process-wide step hook in the atomic
 * writer or by replacing the store's file operations. Since loading happens in the constructor,
 * stderr is captured before a store is made wherever a load should warn. The last tests use a
 * memory store for the typed reads, the refusal of unsupported types and the replaceable standard
 * store.
 */
#include "platform/core/FileUserDefaults.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/MemoryUserDefaults.h"
#include "support/ForkedWork.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

namespace AtomicFile = hn::AtomicFile;
using hn::FileUserDefaults;
using hn::MemoryUserDefaults;
using hn::UserDefaults;

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so a test that must
// tell them apart checks separately that the file exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes reach the file when QFile closes at the end of the scope, so a store made after the
// call reads them. A failed ASSERT leaves only this helper; the calling test runs on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// QDir::Files leaves out special files, so a FIFO moved aside is not found here and its test lists
// the folder itself.
QStringList asideFiles(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.corrupt-*")}, QDir::Files);
}

class FileUserDefaultsTest : public ::testing::Test {
protected:
    // The hook outlives a test, and the tests' hooks capture local variables by reference.
    // TearDown also runs after a failed ASSERT, so no later write calls into variables that are
    // gone.
    void TearDown() override { hn::AtomicFile::setStepHook(nullptr); }
    QTemporaryDir dir;
    // Neither config nor app exists at first: a store's first write has to create both, while a
    // test that places a file here itself calls mkpath before.
    QString path() const { return dir.filePath(QStringLiteral("config/app/defaults.json")); }
    QString folder() const { return QFileInfo(path()).absolutePath(); }
};

// One value, stored under its name as the key. The type is compared apart from the value because
// QVariant compares numbers across types: an int 7 equals a qint64 7, so equality alone would miss
// a changed type.
struct RoundTrip {
    const char* name;
    QVariant stored;
    QMetaType::Type readType;
    QVariant expected;
};

TEST_F(FileUserDefaultsTest, ValuesKeepTheirTypeThroughTheFile) {
    const QVariantMap nested{{"flag", false}, {"count", QVariant(qint64(-3))}};
    const std::vector<RoundTrip> cases = {
        {"true", true, QMetaType::Bool, true},
        {"false", false, QMetaType::Bool, false},
        {"int becomes qint64", QVariant(int(7)), QMetaType::LongLong, QVariant(qint64(7))},
        {"qint64 max", QVariant(std::numeric_limits<qint64>::max()), QMetaType::LongLong,
         QVariant(std::numeric_limits<qint64>::max())},
        {"qint64 min", QVariant(std::numeric_limits<qint64>::min()), QMetaType::LongLong,
         QVariant(std::numeric_limits<qint64>::min())},
        {"double", 0.1, QMetaType::Double, 0.1},
        {"integral double stays double", 2.0, QMetaType::Double, 2.0},
        {"infinity", std::numeric_limits<double>::infinity(), QMetaType::Double,
         std::numeric_limits<double>::infinity()},
        {"text that looks like a number", QStringLiteral("42"), QMetaType::QString,
         QStringLiteral("42")},
        {"empty text", QString(""), QMetaType::QString, QString("")},
        {"unicode text", QString::fromUtf8("Gépjármű \"idézet\"\n"), QMetaType::QString,
         QString::fromUtf8("Gépjármű \"idézet\"\n")},
        {"data with zero bytes", QByteArray("\x00\xff{", 3), QMetaType::QByteArray,
         QByteArray("\x00\xff{", 3)},
        {"string list becomes list", QStringList{"a", "b"}, QMetaType::QVariantList,
         QVariantList{"a", "b"}},
        {"mixed list", QVariantList{1, "x", true, QByteArray("d")}, QMetaType::QVariantList,
         QVariantList{qint64(1), "x", true, QByteArray("d")}},
        {"dictionary", QVariantMap{{"inner", nested}, {"list", QVariantList{2.5}}},
         QMetaType::QVariantMap, QVariantMap{{"inner", nested}, {"list", QVariantList{2.5}}}},
    };
    {
        // All cases share one file, so each name must be unique; a repeated one would overwrite
        // the earlier value.
        FileUserDefaults writer(path());
        for (const RoundTrip& c : cases)
            writer.setValue(c.name, c.stored);
    }
    FileUserDefaults reader(path());
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        const QVariant read = reader.value(c.name);
        EXPECT_EQ(read.typeId(), c.readType);
        EXPECT_EQ(read, c.expected);
    }
    // NaN equals nothing, so it is checked on its own.
    FileUserDefaults(path()).setValue("nan", std::nan(""));
    EXPECT_TRUE(std::isnan(FileUserDefaults(path()).doubleValue("nan")));
}

// One key goes by remove and the other by an invalid value. A removal made only in memory would
// leave a or b for the new store to find.
TEST_F(FileUserDefaultsTest, RemovalIsSavedToo) {
    {
        FileUserDefaults store(path());
        store.setValue("a", 1);
        store.setValue("b", 2);
        store.remove("a");
        store.setValue("b", QVariant()); // an invalid value removes as well
    }
    EXPECT_TRUE(FileUserDefaults(path()).snapshot().isEmpty());
}

TEST_F(FileUserDefaultsTest, EveryWriteReplacesTheFileWithAPrivateOne) {
    // Under this umask a file created with 0666 would get 0644, so the 0600 expected below cannot
    // come from a strict umask of the environment. The umask belongs to the whole process and is
    // put back after the write.
    const mode_t previous = ::umask(022);
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeAll(path(), "{}");
    // The old file is made 0644, so a store that carried the old permissions over would be
    // noticed.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ReadGroup | QFile::ReadOther));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &before), 0);

    FileUserDefaults store(path());
    store.setValue("secret", QStringLiteral("token"));
    ::umask(previous);

    // The old file still holds its inode while the new one is written beside it, so the two
    // numbers must differ after a rename; rewriting in place would keep the number.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    // A new file renamed over the old one, not the old one rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    // The lock file stays after a write, but no temporary does. No .corrupt- file either: "{}" is
    // a valid, empty store.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{"defaults.json", "defaults.json.lock"}));
}

TEST_F(FileUserDefaultsTest, AMissingFileIsAnEmptyStoreAndIsNotCreatedByReading) {
    FileUserDefaults store(path());
    EXPECT_TRUE(store.snapshot().isEmpty());
    EXPECT_FALSE(store.contains("anything"));
    EXPECT_FALSE(QFileInfo::exists(path()));
    store.setValue("k", true);
    EXPECT_TRUE(FileUserDefaults(path()).boolValue("k"));
}

// Nothing in these files can be kept, so the store ends up empty. In the last case a single bad
// member deep in a list costs the whole top-level value, since a JSON number under "int" is
// refused.
TEST_F(FileUserDefaultsTest, AnUnusableFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not JSON", "{\"game\": {\"string\": "},
        {"empty file", ""},
        {"top level is an array", "[]"},
        {"untagged value", R"({"game": "Euro Truck Simulator 2"})"},
        {"unknown tag", R"({"game": {"text": "x"}})"},
        {"tag with the wrong JSON type", R"({"flag": {"bool": "yes"}})"},
        {"integer that is not one", R"({"n": {"int": "12abc"}})"},
        {"bad Base64", R"({"d": {"data": "***"}})"},
        {"bad member deep inside", R"({"l": {"list": [{"bool": true}, {"int": 3}]}})"},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // A folder for each case keeps the count of files moved aside at one.
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("defaults.json");
        writeAll(file, bytes);

        testing::internal::CaptureStderr();
        FileUserDefaults store(file);
        const std::string warning = testing::internal::GetCapturedStderr();

        EXPECT_TRUE(store.snapshot().isEmpty());
        EXPECT_NE(warning.find("moved to"), std::string::npos) << warning;
        const QStringList aside = asideFiles(caseDir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(caseDir.filePath(aside.first())), bytes);

        // The store must go on saving after the move. The new store made here would move a bad
        // file aside again, so the count staying at one shows that the rewritten file is readable.
        store.setValue("after", 1);
        EXPECT_EQ(FileUserDefaults(file).integerValue("after"), 1);
        EXPECT_EQ(asideFiles(caseDir.path()).size(), 1);
    }
}

// Each round spoils the same name again, so the second move needs a name of its own or it would
// replace the first file.
TEST_F(FileUserDefaultsTest, ASecondCorruptFileDoesNotReplaceTheFirstOneMovedAside) {
    QTemporaryDir caseDir;
    const QString file = caseDir.filePath("defaults.json");
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
        writeAll(file, bytes);
        testing::internal::CaptureStderr();
        FileUserDefaults store(file);
        testing::internal::GetCapturedStderr();
    }
    QStringList contents;
    for (const QString& name : asideFiles(caseDir.path()))
        contents << QString::fromLatin1(readAll(caseDir.filePath(name)));
    // The files are listed by name, and the suffixes need not follow the order of the moves;
    // sorting the contents makes the result independent of them.
    contents.sort();
    EXPECT_EQ(contents, (QStringList{"first", "second"}));
}

TEST_F(FileUserDefaultsTest, ACorruptFileThatCannotBeMovedIsNeverOverwritten) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeAll(path(), "not json");
    QStringList moves;
    // Each call records two entries, so the size of 2 checked below means exactly one attempt,
    // with setValue not trying again.
    const auto failingMove = [&moves](const QString& from, const QString& to) {
        moves << from << to;
        return false;
    };
    FileUserDefaults::FileSystem fileSystem;
    fileSystem.move = failingMove;
    testing::internal::CaptureStderr();
    FileUserDefaults store(path(), fileSystem);
    store.setValue("k", 1);
    const std::string warning = testing::internal::GetCapturedStderr();
    ASSERT_EQ(moves.size(), 2);
    EXPECT_EQ(moves[0], path());
    EXPECT_TRUE(moves[1].startsWith(path() + QStringLiteral(".corrupt-")))
        << moves[1].toStdString();
    // The value is still served from memory, but the unreadable file keeps its bytes: saving over
    // it would destroy the only copy.
    EXPECT_FALSE(store.persists());
    EXPECT_EQ(store.integerValue("k"), 1);
    EXPECT_EQ(readAll(path()), "not json");
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files),
              (QStringList{"defaults.json", "defaults.json.lock"}));
    EXPECT_NE(warning.find("memory only"), std::string::npos) << warning;
}

TEST_F(FileUserDefaultsTest, AWriteThatFailsWarnsKeepsTheValueAndWritesItWithTheNextOne) {
    FileUserDefaults store(path());
    store.setValue("before", 1);
    int renames = 0;
    // A hook returns the errno a step shall fail with, or 0 to let it run. Only renames are
    // counted: the first, for "k", fails with EACCES, and the second, for "after", passes. The
    // write of "before" is done already and does not count.
    AtomicFile::setStepHook([&renames](AtomicFile::Step step, const QString&) {
        return step == AtomicFile::Step::rename && ++renames == 1 ? EACCES : 0;
    });
    testing::internal::CaptureStderr();
    store.setValue("k", 1);
    const std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("settings not saved"), std::string::npos) << warning;
    EXPECT_NE(warning.find(path().toStdString()), std::string::npos) << warning;
    // The failed write must take its temporary file with it; hidden entries are listed too, so
    // that none is missed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"defaults.json", "defaults.json.lock"}));
    EXPECT_EQ(store.integerValue("k"), 1);
    EXPECT_FALSE(FileUserDefaults(path()).contains("k"));

    // This call sets only "after", yet the file then holds "k" as well: the change that failed is
    // carried over to the next write.
    store.setValue("after", 2);
    const QVariantMap saved = FileUserDefaults(path()).snapshot();
    EXPECT_EQ(saved, (QVariantMap{{"before", qint64(1)}, {"k", qint64(1)}, {"after", qint64(2)}}));
}

// One value the store cannot read, or a file cut short, costs only what cannot be read:
// the rest is kept and written anew, and the whole file is moved aside as it was.
TEST_F(FileUserDefaultsTest, ALoadKeepsEveryValueItCanRead) {
    // The zero padding makes the map's order the numeric one: key00 is encoded first and key49
    // last, which the edits below count on.
    QVariantMap good;
    for (int i = 0; i < 50; ++i)
        good.insert(QStringLiteral("key%1").arg(i, 2, 10, QLatin1Char('0')),
                    QStringLiteral("value %1").arg(i));
    const QByteArray whole = FileUserDefaults::encode(good);
    QByteArray withBadValue = whole;
    // This relies on the encoder's layout, with key00 first and four spaces before it. With
    // another layout nothing would be replaced, and the case would fail for want of a warning.
    withBadValue.replace("{\n    \"key00\"", "{\n    \"bad\": {\"int\": 5},\n    \"key00\"");
    QByteArray withBadByte = whole;
    // The text occurs once, so one value of the 50 is spoilt and 49 remain.
    withBadByte.replace("value 25", "val\xff 25");
    struct Case {
        const char* name;
        QByteArray bytes;
        qsizetype kept;
        const char* named; // in the warning
    };
    // The last two bytes belong to no value, so cutting them loses none of the 50; cutting twelve
    // reaches into key49 and leaves 49.
    const std::vector<Case> cases = {
        {"a value of a type the store does not know", withBadValue, 50, "\"bad\""},
        {"a byte that is not UTF-8 inside one text", withBadByte, 49, "the member from byte"},
        {"cut by its last two bytes", whole.left(whole.size() - 2), 50, "from byte"},
        {"cut inside its last value", whole.left(whole.size() - 12), 49, "from byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir caseDir;
        const QString file = caseDir.filePath("defaults.json");
        writeAll(file, c.bytes);

        testing::internal::CaptureStderr();
        FileUserDefaults store(file);
        const std::string warning = testing::internal::GetCapturedStderr();

        const QVariantMap kept = store.snapshot();
        EXPECT_EQ(kept.size(), c.kept);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            EXPECT_EQ(it.value(), good.value(it.key())) << it.key().toStdString();
        EXPECT_NE(warning.find(c.named), std::string::npos) << warning;
        EXPECT_NE(warning.find("moved to"), std::string::npos) << warning;
        const QStringList aside = asideFiles(caseDir.path());
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(readAll(caseDir.filePath(aside.first())), c.bytes);
        EXPECT_EQ(FileUserDefaults(file).snapshot(), kept); // written anew
    }
}

// What a write that never finished left beside the store goes when the store is made; what
// is not the store's own temporary stays.
TEST_F(FileUserDefaultsTest, TheStoresOwnLeftoverTemporariesAreRemovedAtStart) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    writeAll(path(), FileUserDefaults::encode({{"kept", true}}));
    // Both names end in six letters or digits after ".tmp-", the form the store removes.
    for (const char* name : {"defaults.json.tmp-a1B2c3", "defaults.json.tmp-ZZZZZZ"})
        writeAll(QDir(folder()).filePath(name), "{\"cut");
    // The user's own copy, names near the pattern, a folder and a link of the pattern.
    const QStringList files = {"defaults.json.backup", "defaults.json.tmp-abcde",
                               "defaults.json.tmp-abcdefg", "other.json.tmp-abcdef",
                               "defaults.json.tmp-ab-def"};
    for (const QString& name : files)
        writeAll(QDir(folder()).filePath(name), "not ours");
    // "folder" and "linked" are six letters each, so these names do fit the form; only being a
    // directory and a symbolic link saves them.
    ASSERT_TRUE(QDir(folder()).mkdir("defaults.json.tmp-folder"));
    ASSERT_TRUE(QFile::link(path(), QDir(folder()).filePath("defaults.json.tmp-linked")));

    FileUserDefaults store(path());
    EXPECT_TRUE(store.boolValue("kept"));
    QStringList expected = files;
    expected << "defaults.json"
             << "defaults.json.lock"
             << "defaults.json.tmp-folder"
             << "defaults.json.tmp-linked";
    expected.sort();
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden |
                                           QDir::System,
                                       QDir::Name),
              expected);
}

// A FIFO at the store's name would hold the start for ever if it were opened for reading;
// it is refused unopened and moved aside. Run in a child that a bound ends.
TEST_F(FileUserDefaultsTest, AFifoAtTheStoresNameIsMovedAsideWithoutWaiting) {
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    // The work runs in a child process, where a failed expectation would not reach this test. The
    // child therefore only does the work, and the parent checks the files it left.
    const auto end = hn::test::runForked(
        [this] {
            testing::internal::CaptureStderr();
            FileUserDefaults store(path());
            store.setValue("after", 1);
            testing::internal::GetCapturedStderr();
            return true;
        },
        10);
    ASSERT_EQ(end, hn::test::WorkEnd::finished);
    EXPECT_EQ(FileUserDefaults(path()).integerValue("after"), 1);
    // A FIFO is not a regular file, so QDir::Files would miss it; QDir::System lists it.
    const QStringList aside = QDir(folder()).entryList({"*.corrupt-*"}, QDir::System);
    ASSERT_EQ(aside.size(), 1);
    // lstat looks at the entry without opening it, and the type shows that the FIFO itself was
    // moved.
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(QDir(folder()).filePath(aside.first())).constData(), &info),
              0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(FileUserDefaultsTest, AWriteFlushesTheFolderAfterTheRename) {
    std::vector<AtomicFile::Step> steps;
    AtomicFile::setStepHook([&steps](AtomicFile::Step step, const QString&) {
        steps.push_back(step);
        return 0;
    });
    FileUserDefaults(path()).setValue("k", 1);
    using Step = AtomicFile::Step;
    // The order is what matters: the data is flushed before the rename, so the name never stands
    // for unwritten content after a crash, and the folder is flushed after it, so the rename
    // itself lasts. Creating the missing folders shows up as no step.
    EXPECT_EQ(steps, (std::vector<Step>{Step::create, Step::mode, Step::write, Step::sync,
                                        Step::close, Step::rename, Step::syncFolder}));
}

// Numbers convert among themselves, with 2.75 cut to 2 and 1e300 held at the largest qint64. "YES"
// is true as a Boolean but 0 as a number, and text and data are returned only for values stored as
// such, so 42 has no string form.
TEST(UserDefaults, TypedReadsFollowThePlatformStore) {
    MemoryUserDefaults store({{"flag", true},
                              {"number", 42},
                              {"ratio", 2.75},
                              {"text", QStringLiteral("hello")},
                              {"yes", QStringLiteral("YES")},
                              {"blob", QByteArray("xy")},
                              {"huge", 1e300},
                              {"nan", std::nan("")}});
    struct Case {
        const char* key;
        bool asBool;
        qint64 asInteger;
        double asDouble;
        bool isString;
        bool isData;
    };
    const std::vector<Case> cases = {
        {"absent", false, 0, 0.0, false, false},
        {"flag", true, 1, 1.0, false, false},
        {"number", true, 42, 42.0, false, false},
        {"ratio", true, 2, 2.75, false, false},
        {"text", false, 0, 0.0, true, false},
        {"yes", true, 0, 0.0, true, false},
        {"blob", false, 0, 0.0, false, true},
        {"huge", true, std::numeric_limits<qint64>::max(), 1e300, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.boolValue(c.key), c.asBool);
        EXPECT_EQ(store.integerValue(c.key), c.asInteger);
        EXPECT_DOUBLE_EQ(store.doubleValue(c.key), c.asDouble);
        EXPECT_EQ(store.stringValue(c.key).has_value(), c.isString);
        EXPECT_EQ(store.dataValue(c.key).has_value(), c.isData);
    }
    // NaN stands outside the table because it would fail the comparison of doubles there, even
    // against itself.
    EXPECT_EQ(store.integerValue("nan"), 0);
    EXPECT_EQ(store.stringValue("text"), QStringLiteral("hello"));
    EXPECT_EQ(store.dataValue("blob"), QByteArray("xy"));
}

// An invalid value by itself means removal, but inside a list it has no such meaning and is
// refused. The message must name the key, and nothing may be stored under it.
TEST(UserDefaults, ATypeTheStoreCannotKeepIsRefusedWithItsKey) {
    MemoryUserDefaults store;
    for (const QVariant& value :
         {QVariant(QUrl("https://example.invalid")), QVariant(QVariantList{QVariant()})}) {
        try {
            store.setValue("bad", value);
            ADD_FAILURE() << "accepted " << value.typeName();
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("\"bad\""), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(store.contains("bad"));
}

TEST(UserDefaults, TheStandardStoreCanBeReplaced) {
    // The test keeps its own pointer to the store, so it can see that the write through standard()
    // reached this very object.
    auto replacement = std::make_shared<MemoryUserDefaults>();
    UserDefaults::setStandard(replacement);
    UserDefaults::standard().setValue("appLanguage", QStringLiteral("de"));
    EXPECT_EQ(replacement->stringValue("appLanguage"), QStringLiteral("de"));
    // The standard store is shared by the whole process, so a fresh one is put in place and later
    // tests do not find appLanguage set.
    UserDefaults::setStandard(std::make_shared<MemoryUserDefaults>());
    EXPECT_FALSE(UserDefaults::standard().contains("appLanguage"));
}

} // namespace
