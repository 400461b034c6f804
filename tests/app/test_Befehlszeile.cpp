#include "app/Befehlszeile.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Befehlszeile, TabsSeparateBlanksDoNot)
{
    QStringList args;
    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("a b\tc"), args), 2);
    EXPECT_EQ(args, QStringList({"", "a b", "c"}));

    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("\t\tx\t\ty\t"), args), 2);
    EXPECT_EQ(args, QStringList({"", "x", "y"}));

    EXPECT_EQ(BefehlsZeileAbrufen(QString(), args), 0);
    EXPECT_EQ(args, QStringList({""}));

    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("1\t2\t3\t4"), args, 2), 2);
    EXPECT_EQ(args, QStringList({"", "1", "2"}));
}

TEST(Befehlszeile, OnlyQuotedLowerCaseBmdAndKafPathsAreOpened)
{
    struct Fall {
        const char* zeile;
        QStringList dateien;
    };
    const Fall faelle[] = {
        {"\"/data/run 1.bmd\"", {"/data/run 1.bmd"}},
        {"/data/run 1.bmd", {}},   // without quotes
        {"\"/data/RUN.BMD\"", {}}, // capitals
        {"\"/a.bmd\"\t\"/b.txt\"", {"/a.bmd"}},
        {"\"/day.kaf\"\t\"/DAY.KAF\"", {"/day.kaf"}},
        {"\"/a.bmd\"\t\"/b.bmd\"\t\"/c.bmd\"", {"/a.bmd", "/b.bmd", "/c.bmd"}}, // all, as a file manager passes them
        {"\"/a.bmd\" \"/b.bmd\"", {"/a.bmd\" \"/b.bmd"}},                       // a blank does not separate
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(BefehlszeilenDateien(QString::fromUtf8(f.zeile)), f.dateien) << f.zeile;
}

TEST(Befehlszeile, ArgumentsAreQuotedAndJoinedByTabs)
{
    const QString zeile = RoheBefehlszeile({"/data/run 1.bmd", "/data/x.BMD", "-v"});
    EXPECT_EQ(zeile, QStringLiteral("\"/data/run 1.bmd\"\t\"/data/x.BMD\"\t\"-v\""));
    EXPECT_EQ(BefehlszeilenDateien(zeile), QStringList({"/data/run 1.bmd"}));
}
