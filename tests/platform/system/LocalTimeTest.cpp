/*
 * Compares CurrentLocalTime with Qt's clock by taking one reading before Qt's and one after it.
 * Within a single second the three must be in order by milliseconds, and the fields from year to
 * second must match Qt's.
 */
#include "platform/system/LocalTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace tovi {
namespace {

TEST(LocalTimeTest, IsTheLocalClockWithMilliseconds)
{
    // Read twice around Qt's clock, retried when a second boundary falls in between.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const LocalTime before = CurrentLocalTime();
        const QDateTime now = QDateTime::currentDateTime();
        const LocalTime after = CurrentLocalTime();
        // A first reading at 12.999 s and a last at 13.001 s would put 999 before 1, so the
        // milliseconds are compared only when both seconds agree.
        if (before.second != after.second)
            continue;
        EXPECT_EQ(before.year, static_cast<unsigned>(now.date().year()));
        EXPECT_EQ(before.month, static_cast<unsigned>(now.date().month()));
        EXPECT_EQ(before.day, static_cast<unsigned>(now.date().day()));
        EXPECT_EQ(before.hour, static_cast<unsigned>(now.time().hour()));
        EXPECT_EQ(before.minute, static_cast<unsigned>(now.time().minute()));
        EXPECT_EQ(before.second, static_cast<unsigned>(now.time().second()));
        EXPECT_LE(before.milliseconds, static_cast<unsigned>(now.time().msec()));
        EXPECT_LE(static_cast<unsigned>(now.time().msec()), after.milliseconds);
        EXPECT_LT(after.milliseconds, 1000u);
        return;
    }
    FAIL() << "the second changed on every attempt";
}

} // namespace
} // namespace tovi
