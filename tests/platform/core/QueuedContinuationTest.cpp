#include "platform/core/QueuedContinuation.h"

#include "support/QtEventLoop.h"

#include <QPromise>
#include <gtest/gtest.h>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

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

// Work that failed reaches a handler of the future, which reads the error, and never a handler
// of the result; work that was cancelled reaches neither.
TEST_F(QueuedContinuationTest, FailedWorkReachesOnlyAHandlerOfTheFutureAndCancelledWorkNone) {
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed" : "cancelled");
        QObject context;
        QPromise<int> work;
        work.start();
        if (failed)
            work.setException(std::make_exception_ptr(std::runtime_error("broken")));
        else
            work.future().cancel();
        work.finish();
        bool resultHanded = false;
        bool futureHanded = false;
        std::string error;
        thenQueued(work.future(), &context, [&](int) { resultHanded = true; });
        thenQueued(work.future(), &context, [&](QFuture<int> done) {
            futureHanded = true;
            try {
                done.result();
            } catch (const std::exception& thrown) {
                error = thrown.what();
            }
        });
        // Handed over after the two above, through the same queue: once it is here, theirs
        // have been delivered or dropped.
        QPromise<int> later;
        later.start();
        later.addResult(1);
        later.finish();
        bool laterHanded = false;
        thenQueued(later.future(), &context, [&](int) { laterHanded = true; });
        ASSERT_TRUE(test::spinUntil([&] { return laterHanded; }));
        EXPECT_FALSE(resultHanded);
        EXPECT_EQ(futureHanded, failed);
        EXPECT_EQ(error, failed ? "broken" : "");
    }
}

// The work ends on its own thread at the moment its context is destroyed, as when a sheet closes
// while its report is still being built: nothing may touch the context from that thread, and
// nothing arrives. (Qt's own continuation with a context reads its guard on the worker's
// thread and posts to the object while it is being destroyed.)
TEST_F(QueuedContinuationTest, AContextDestroyedAsTheWorkEndsIsNeverTouched) {
    int handed = 0;
    for (int round = 0; round < 2000; ++round) {
        QPromise<int> work;
        work.start();
        auto* context = new QObject;
        thenQueued(work.future(), context, [&](int) { ++handed; });
        std::latch bothReady(2);
        std::thread worker([&] {
            bothReady.arrive_and_wait();
            work.addResult(round);
            work.finish();
        });
        bothReady.arrive_and_wait();
        delete context;
        worker.join();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(handed, 0);
}

} // namespace
} // namespace hn
