/*
 * Tests the command-line helpers. Arguments are split only at tabs. Only quoted .bmd and .kaf
 * paths are taken for opening, whatever their case, and other paths are listed as refused. The
 * test also checks the quoting that RoheBefehlszeile applies and the filter that reports the first
 * unknown start option.
 */
#include "app/Befehlszeile.h"

#include <gtest/gtest.h>

using namespace kovra;

TEST(Befehlszeile, TabsSeparateBlanksDoNot)
{
    QStringList args;
    // The list always starts with an empty entry, which the count leaves out; the blank keeps "a
    // b" one argument.
    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("a b\tc"), args), 2);
    EXPECT_EQ(args, QStringList({"", "a b", "c"}));

    // Runs of tabs and leading or trailing tabs produce no empty arguments.
    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("\t\tx\t\ty\t"), args), 2);
    EXPECT_EQ(args, QStringList({"", "x", "y"}));

    EXPECT_EQ(BefehlsZeileAbrufen(QString(), args), 0);
    EXPECT_EQ(args, QStringList({""}));

    // The third parameter caps the count, so "3" and "4" are dropped.
    EXPECT_EQ(BefehlsZeileAbrufen(QStringLiteral("1\t2\t3\t4"), args, 2), 2);
    EXPECT_EQ(args, QStringList({"", "1", "2"}));
}

TEST(Befehlszeile, QuotedBmdAndKafPathsInAnyCaseAreOpenedTheRestIsNamed)
{
    struct Fall {
        const char* zeile;
        QStringList dateien;
        QStringList abgewiesen;
    };
    // Each case gives a line, the paths expected to open and the paths expected to be refused;
    // refusals cover missing quotes, other extensions and names without one.
    const Fall faelle[] = {
        {"\"/data/run 1.bmd\"", {"/data/run 1.bmd"}, {}},
        {"/data/run 1.bmd", {}, {"/data/run 1.bmd"}}, // without quotes
        {"\"/data/RUN.BMD\"", {"/data/RUN.BMD"}, {}}, // capitals, as from a stick written elsewhere
        {"\"/a.bmd\"\t\"/b.txt\"", {"/a.bmd"}, {"/b.txt"}},
        {"\"/day.kaf\"\t\"/DAY.Kaf\"", {"/day.kaf", "/DAY.Kaf"}, {}},
        {"\"/a.bmd\"\t\"/b.bmd\"\t\"/c.bmd\"",
         {"/a.bmd", "/b.bmd", "/c.bmd"},
         {}},                                                 // all, as a file manager passes them
        {"\"/a.bmd\" \"/b.bmd\"", {"/a.bmd\" \"/b.bmd"}, {}}, // a blank does not separate
        {"\"/data/messung\"\t\"--\"", {}, {"/data/messung"}}, // no extension; the end of options
    };
    for (const Fall& f : faelle) {
        const Befehlszeilendateien b = BefehlszeilenDateien(QString::fromUtf8(f.zeile));
        EXPECT_EQ(b.dateien, f.dateien) << f.zeile;
        EXPECT_EQ(b.abgewiesen, f.abgewiesen) << f.zeile;
    }
}

TEST(Befehlszeile, ArgumentsAreQuotedAndJoinedByTabs)
{
    // Joining by tabs with quotes must round-trip through BefehlszeilenDateien, including a path
    // that contains a blank.
    const QString zeile = RoheBefehlszeile({"/data/run 1.bmd", "/data/x.BMD"});
    EXPECT_EQ(zeile, QStringLiteral("\"/data/run 1.bmd\"\t\"/data/x.BMD\""));
    EXPECT_EQ(BefehlszeilenDateien(zeile).dateien, QStringList({"/data/run 1.bmd", "/data/x.BMD"}));
}

TEST(Befehlszeile, OnlyOurOptionsAndQtsPass)
{
    struct Fall {
        QStringList argumente;
        QString unbekannt;
    };
    // Qt's options pass together with their values; "--demo=1" is refused although "--demo"
    // passes; after "--", a dash-led name is a file; "-style" without its value is left for Qt to
    // report.
    const Fall faelle[] = {
        {{"--demo", "/a.bmd"}, {}},
        {{"-platform", "offscreen", "--style=Fusion", "-reverse", "-qwindowgeometry", "800x600"}, {}},
        {{"--no-such-option"}, "--no-such-option"},
        {{"/a.bmd", "-x"}, "-x"},
        {{"--demo=1"}, "--demo=1"},
        {{"--", "-name-starting-with-a-dash.bmd"}, {}},
        {{"-style"}, {}}, // its value missing: Qt's to say
    };
    for (const Fall& f : faelle)
        EXPECT_EQ(UnbekannteStartoption(f.argumente), f.unbekannt) << qPrintable(f.argumente.join(' '));
}
