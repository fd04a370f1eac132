#include "platform/qt/qttimer.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>

#include "platform/qt/tests/testapp.h"

namespace kv {
namespace {

TEST(QtTimer, StartsStopsAndRefusesAnIntervalOfZero)
{
    test::TestApp();
    QtTimer timer("autoSaveTimer");
    EXPECT_EQ(timer.timer().objectName(), "autoSaveTimer");
    // Zero would make the QTimer fire on every turn of the event loop.
    EXPECT_FALSE(timer.Start(0));
    EXPECT_FALSE(timer.timer().isActive());
    ASSERT_TRUE(timer.Start(60000));
    EXPECT_TRUE(timer.timer().isActive());
    EXPECT_EQ(timer.timer().interval(), 60000);
    EXPECT_FALSE(timer.timer().isSingleShot());
    timer.Stop();
    EXPECT_FALSE(timer.timer().isActive());
}

// Only that the handler is reached from the event loop, and can stop the
// timer there; the limit is a safeguard against a hang, not a timing.
TEST(QtTimer, TheHandlerRunsFromTheEventLoopAndMayStopTheTimer)
{
    test::TestApp();
    QtTimer timer;
    int fired = 0;
    timer.SetFired([&] {
        ++fired;
        timer.Stop();
    });
    ASSERT_TRUE(timer.Start(1));
    QDeadlineTimer limit(30000);
    while (fired == 0 && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.timer().isActive());
}

}  // namespace
}  // namespace kv
