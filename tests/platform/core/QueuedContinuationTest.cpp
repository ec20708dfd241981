#include "platform/core/QueuedContinuation.h"

#include "support/QtEventLoop.h"

#include <QPromise>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace hn {
namespace {

class QueuedContinuationTest : public testing::Test {
protected:
    static void SetUpTestSuite() { test::coreApplication(); }
};

// Work that has ended before its continuation is attached, and work that ends after: either
// way the result arrives through the event loop, never inside the call that attached it.
TEST_F(QueuedContinuationTest, TheResultArrivesOnlyOnceTheCallerHasReturned) {
    for (const bool endedBefore : {true, false}) {
        SCOPED_TRACE(endedBefore ? "ended before" : "ended after");
        QObject context;
        QPromise<int> work;
        work.start();
        if (endedBefore) {
            work.addResult(7);
            work.finish();
        }
        std::optional<int> handed;
        thenQueued(work.future(), &context, [&](int value) { handed = value; });
        if (!endedBefore) {
            work.addResult(7);
            work.finish();
        }
        EXPECT_EQ(handed, std::nullopt);
        ASSERT_TRUE(test::spinUntil([&] { return handed.has_value(); }));
        EXPECT_EQ(handed, 7);
    }
}

TEST_F(QueuedContinuationTest, NothingArrivesOnceTheContextIsGone) {
    auto context = std::make_unique<QObject>();
    QPromise<int> work;
    work.start();
    work.addResult(7);
    work.finish();
    bool handed = false;
    thenQueued(work.future(), context.get(), [&](int) { handed = true; });
    context.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_FALSE(handed);
}

} // namespace
} // namespace hn
