/*
 * Checks how FileUserDefaults groups changes into file writes and what survives when a write
 * fails. The fixture hooks into AtomicFile, counts the renames and can make them fail, while a
 * second store opened on the same path shows what really reached the disk. Comparing that with the
 * first store's own values separates memory from file.
 */
#include "platform/core/AtomicFile.h"
#include "platform/core/FileUserDefaults.h"
#include "platform/core/UserDefaultsError.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace hn {
namespace {

// A store in a temporary folder whose writes are counted, and made to fail while `failing`.
class UserDefaultsBatchTest : public testing::Test {
protected:
    void SetUp() override {
        // A nonzero return is the errno the step fails with, and 0 lets it go on. Counting happens
        // before the failure is decided, so `writes` includes failed attempts.
        AtomicFile::setStepHook([this](AtomicFile::Step step, const QString&) {
            if (step != AtomicFile::Step::rename)
                return 0;
            ++writes;
            return failing ? ENOSPC : 0;
        });
    }
    // The hook is global and captures this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { AtomicFile::setStepHook(nullptr); }

    QVariantMap onDisk() const { return FileUserDefaults(path).snapshot(); }

    QTemporaryDir root;
    // Initialised from `root`, which therefore has to stay declared above it.
    QString path = root.filePath("defaults.json");
    int writes = 0;
    bool failing = false;
};

TEST_F(UserDefaultsBatchTest, SeveralKeysAreSetAndRemovedInOneWrite) {
    FileUserDefaults store(path);
    store.setValues({{"a", 1}, {"b", 2}});
    ASSERT_EQ(writes, 1);
    // An invalid QVariant removes its key, and removing a key that was never set is no error.
    store.setValues({{"a", QVariant()}, {"c", QStringLiteral("x")}, {"absent", QVariant()}});
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(onDisk(), (QVariantMap{{"b", qint64(2)}, {"c", QStringLiteral("x")}}));
    // One value that cannot be stored rejects the whole call: "d" is not kept either, and no write
    // is attempted.
    EXPECT_THROW(store.setValues({{"d", 1}, {"bad", QVariant(QVariantList{QVariant()})}}),
                 std::invalid_argument);
    EXPECT_FALSE(store.contains("d"));
    EXPECT_EQ(writes, 2);
}

TEST_F(UserDefaultsBatchTest, ABatchIsOneWriteAtCommitAndNothingWhenLeftUncommitted) {
    FileUserDefaults store(path);
    store.setValue("kept", 1);
    {
        UserDefaults::Batch batch(store);
        store.setValue("a", 1);
        store.remove("kept");
        {
            UserDefaults::Batch inner(store); // belongs to the outer one
            store.setValue("b", 2);
            inner.commit();
        }
        EXPECT_EQ(store.integerValue("b"), 2); // the batch's own values read back at once
        // Still the one write made for "kept": the inner commit wrote nothing.
        EXPECT_EQ(writes, 1);
        batch.commit();
    }
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(onDisk(), (QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}}));

    try {
        UserDefaults::Batch batch(store);
        store.setValue("a", 5);
        store.setValue("c", 3);
        // Unwinding destroys the batch uncommitted, which takes "a" back from 5 to 1 and drops
        // "c".
        throw std::runtime_error("the import went wrong");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(store.snapshot(), (QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}}));
}

TEST_F(UserDefaultsBatchTest, ACommitThatCannotBeWrittenThrowsAndLeavesTheStoreAsItWas) {
    FileUserDefaults store(path);
    store.setValues({{"language", QStringLiteral("en")}, {"game", QStringLiteral("ets2")}});
    const QVariantMap before = store.snapshot();
    failing = true;
    UserDefaults::Batch batch(store);
    store.setValue("language", QStringLiteral("de"));
    store.remove("game");
    testing::internal::CaptureStderr();
    EXPECT_THROW(batch.commit(), UserDefaultsError);
    testing::internal::GetCapturedStderr();
    // The batch is still in scope here, so it is the failed commit itself that restores the old
    // values, not the batch's destructor.
    EXPECT_EQ(store.snapshot(), before);
    failing = false;
    EXPECT_EQ(onDisk(), before);
    // Nothing of the dropped batch goes with a later write.
    store.setValue("other", 1);
    EXPECT_EQ(FileUserDefaults(path).stringValue("language"), QStringLiteral("en"));
}

TEST_F(UserDefaultsBatchTest, TroubleIsToldOnceUntilAWriteSucceedsAgain) {
    FileUserDefaults store(path);
    QStringList told;
    failing = true;
    testing::internal::CaptureStderr();
    store.setValue("a", 1);
    store.setValue("b", 2);
    EXPECT_TRUE(told.isEmpty()); // no handler yet
    store.setTroubleHandler([&told](const QString& what) { told << what; });
    ASSERT_EQ(told.size(), 1); // a handler set during the trouble hears of it at once
    EXPECT_TRUE(told.first().contains(path)) << told.first().toStdString();
    store.setValue("c", 3);
    EXPECT_EQ(told.size(), 1);
    failing = false;
    // This success ends the first trouble, so the failure of the next write is told as a new one
    // and the count goes from 1 to 2.
    store.setValue("d", 4);
    failing = true;
    store.setValue("e", 5);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(told.size(), 2);
    // Outside a batch a failed write keeps its value in memory: "a", "b" and "c" reach the disk
    // together with "d". Only "e", set after writes began failing again, is missing.
    EXPECT_EQ(
        onDisk(),
        (QVariantMap{{"a", qint64(1)}, {"b", qint64(2)}, {"c", qint64(3)}, {"d", qint64(4)}}));
}

} // namespace
} // namespace hn
