/*
 * Checks that QtDateifilter turns "description|patterns" pairs into Qt's "description (patterns)"
 * filters joined by ";;", with semicolons between patterns becoming spaces.
 */
#include "common/Benutzerdialoge.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Dateifilter, TableFiltersBecomeQtFilters)
{
    EXPECT_EQ(QtDateifilter(QStringLiteral("measuring data files (*.bmd)|*.bmd|all files (*.*)|*.*")),
              QStringLiteral("measuring data files (*.bmd);;all files (*.*)"));
    // The description is rebuilt from the patterns, so "all files(*.*)" comes out as "all files
    // (*.*)".
    EXPECT_EQ(QtDateifilter(QStringLiteral("pictures (*.bmp;*.jpg;*.ico)|*.bmp;*.jpg;*.ico|all files(*.*)|*.*")),
              QStringLiteral("pictures (*.bmp *.jpg *.ico);;all files (*.*)"));
    // The pattern part decides, even when the description names other ones.
    EXPECT_EQ(QtDateifilter(QStringLiteral("texts|*.txt")), QStringLiteral("texts (*.txt)"));
    // No filter gives no Qt filter.
    EXPECT_EQ(QtDateifilter(QString()), QString());
}
