/*
 * Checks the helpers behind the file dialogs: the extension taken from a filter, the path a dialog
 * starts at, an extension added to a bare name, and a name proposed from a window title and a day.
 */
#include "common/Dateiwahl.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kovra;

TEST(Dateiwahl, TheExtensionIsTheFirstFiltersPattern)
{
    const struct {
        const char* filter;
        const char* endung;
    } faelle[] = {
        {"measuring data files (*.bmd)|*.bmd|all files (*.*)|*.*", "bmd"},
        {"Exported data (*.csv)|*.csv", "csv"},
        {"all files (*.*)|*.*", ""},
        {"pictures|*.bmp;*.png", "bmp"},
        {"", ""},
    };
    // Only the first pattern of the first filter counts, and "*.*" gives no extension.
    for (const auto& f : faelle)
        EXPECT_EQ(Dateiendung(QString::fromUtf8(f.filter)), QString::fromUtf8(f.endung)) << f.filter;
}

TEST(Dateiwahl, DialogsStartInAFolderOfTheUsers)
{
    // `weg` names a folder inside `zuletzt` that is never created.
    QTemporaryDir zuletzt, dokumente;
    const QString weg = zuletzt.path() + QStringLiteral("/removed");
    const struct {
        const char* name;
        QString vorschlag, letzter, erwartet;
    } faelle[] = {
        {"nothing proposed, nothing used yet", {}, {}, dokumente.path()},
        {"nothing proposed", {}, zuletzt.path(), zuletzt.path()},
        {"a name goes into the last folder", QStringLiteral("ph.bmd"), zuletzt.path(),
         zuletzt.path() + QStringLiteral("/ph.bmd")},
        {"a last folder that is gone", QStringLiteral("ph.bmd"), weg, dokumente.path() + QStringLiteral("/ph.bmd")},
        {"an absolute proposal stays", QStringLiteral("/data/x.bmd"), zuletzt.path(), QStringLiteral("/data/x.bmd")},
    };
    // A relative proposal is joined to the last folder while that folder exists and to the
    // documents folder otherwise; an absolute proposal is kept as it is.
    for (const auto& f : faelle) {
        Dateidialog d;
        d.dateiname = f.vorschlag;
        EXPECT_EQ(Startpfad(d, f.letzter, dokumente.path()), f.erwartet) << f.name;
    }
}

TEST(Dateiwahl, ANameWithoutExtensionGetsTheFiltersOne)
{
    const struct {
        const char* pfad;
        const char* endung;
        const char* ergebnis;
    } faelle[] = {
        {"/home/ana/ph-today", "bmd", "/home/ana/ph-today.bmd"},
        {"/home/ana/ph-today.bmd", "bmd", "/home/ana/ph-today.bmd"},
        {"/home/ana/ph.old", "bmd", "/home/ana/ph.old"},       // an extension of the user's own stays
        {"/home/ana/v1.2/ph", "bmd", "/home/ana/v1.2/ph.bmd"}, // a dot in a folder is no extension
        {"/home/ana/notes", "", "/home/ana/notes"},            // "all files" adds nothing
    };
    // The extension is added only when the file name itself has no dot; dots in folder names do
    // not count.
    for (const auto& f : faelle)
        EXPECT_EQ(MitEndung(QString::fromUtf8(f.pfad), QString::fromUtf8(f.endung)), QString::fromUtf8(f.ergebnis))
            << f.pfad;
}

TEST(Dateiwahl, SuggestedNamesComeFromTheWindowAndTheDay)
{
    // A fixed day keeps the expected names constant.
    const QDate tag(2026, 3, 15);
    const struct {
        const char* titel;
        const char* endung;
        const char* name;
    } faelle[] = {
        {"QDX 3110 pH 01", "bmd", "QDX 3110 pH 01 2026-03-15.bmd"},
        {"/home/ana/runs/tank 3.bmd", "csv", "tank 3.csv"},
        {"O2/Temp: cellar?", "bmd", "O2-Temp- cellar- 2026-03-15.bmd"},
    };
    // A title that is a path gives its base name with the new extension and no date; other titles
    // get the day appended, with '/', ':' and '?' each turned into '-'.
    for (const auto& f : faelle)
        EXPECT_EQ(Dateivorschlag(QString::fromUtf8(f.titel), tag, QString::fromUtf8(f.endung)),
                  QString::fromUtf8(f.name))
            << f.titel;
}
