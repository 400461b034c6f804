#include "common/Datum.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Datum, DayNumbersAndFractions)
{
    EXPECT_EQ(Datum::ZuQDateTime(36886).date(), QDate(2000, 12, 26));
    EXPECT_EQ(Datum::ZuQDateTime(0), QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(Datum::ZuQDateTime(36886.75).time(), QTime(18, 0));
    EXPECT_DOUBLE_EQ(Datum::AusQDateTime(QDateTime(QDate(2000, 12, 26), QTime(6, 0), Qt::UTC)), 36886.25);
    // A value a hair below midnight rounds to the next day, not to 24:00.
    EXPECT_EQ(Datum::ZuQDateTime(36886.9999999999), QDateTime(QDate(2000, 12, 27), QTime(0, 0), Qt::UTC));
}

TEST(Datum, SecondsSurviveTheRoundTrip)
{
    const QDateTime start(QDate(2026, 3, 29), QTime(1, 59, 58), Qt::UTC); // a DST night in Europe
    for (int s = 0; s < 7200; s += 7) {
        const QDateTime zeit = start.addSecs(s);
        EXPECT_EQ(Datum::ZuQDateTime(Datum::AusQDateTime(zeit)), zeit);
    }
    // Record k of n at interval s ends at t_last.
    const double tLast = Datum::AusQDateTime(start);
    EXPECT_EQ(Datum::ZuQDateTime(tLast - (10 - 7) * 30 / Datum::kSekundenProTag), start.addSecs(-90));
}
