/*
 * Turns the raw, tab-separated command line into arguments, sorts them into files to open and
 * names to refuse, checks start options against the program's own and Qt's, and holds the help
 * text. BefehlszeilenDateien splits with BefehlsZeileAbrufen and checks extensions with
 * IstProgrammdatei. RoheBefehlszeile builds the quoted, tab-joined form that BefehlszeilenDateien
 * later unquotes. UnbekannteStartoption works on an already split argument list instead, with its
 * own two keyword lists.
 */
#include "app/Befehlszeile.h"

namespace kovra {

int BefehlsZeileAbrufen(const QString& befehlszeile, QStringList& rueckgabe, int maxArgs)
{
    // Slot 0 is never written, so argument n lands at index n; the extra slot makes room for
    // maxArgs arguments after it.
    QStringList argumente(maxArgs + 1);
    int anzahl = 0;
    bool inArgument = false;
    for (const QChar c : befehlszeile) {
        // A tab only ends the current argument. A new argument starts only at the next other
        // character, so leading tabs and runs of tabs never open an empty argument.
        if (c == QLatin1Char('\t')) {
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            // At the limit the loop stops at the first character of the argument beyond it, so the
            // rest of the line is dropped, not merged into the last argument.
            if (anzahl == maxArgs)
                break;
            ++anzahl;
            inArgument = true;
        }
        argumente[anzahl] += c;
    }
    // Example: "a b"<tab>"c" returns 2, and the list holds an empty entry, then "a b" and "c",
    // each still in its quotes.
    rueckgabe = argumente.mid(0, anzahl + 1);
    return anzahl;
}

QString RoheBefehlszeile(const QStringList& argumente)
{
    QStringList zitiert;
    zitiert.reserve(argumente.size());
    for (const QString& a : argumente)
        zitiert << QLatin1Char('"') + a + QLatin1Char('"');
    return zitiert.join(QLatin1Char('\t'));
}

bool IstProgrammdatei(const QString& name)
{
    return name.endsWith(QLatin1String(".bmd"), Qt::CaseInsensitive)
           || name.endsWith(QLatin1String(".kaf"), Qt::CaseInsensitive);
}

Befehlszeilendateien BefehlszeilenDateien(const QString& befehlszeile)
{
    // Every argument: a file manager hands over all the files selected.
    QStringList argumente;
    // The limit is one more than the number of tabs, the most arguments the line can hold, so none
    // is cut off.
    const int anzahl = BefehlsZeileAbrufen(befehlszeile, argumente, int(befehlszeile.count(QLatin1Char('\t'))) + 1);
    Befehlszeilendateien ergebnis;
    for (int i = 1; i <= anzahl; ++i) {
        const QString& a = argumente[i];
        // A lone quote character has size 1 and counts as unquoted.
        const bool zitiert = a.size() >= 2 && a.startsWith(QLatin1Char('"')) && a.endsWith(QLatin1Char('"'));
        const QString name = zitiert ? a.mid(1, a.size() - 2) : a;
        // An empty pair of quotes and the "--" separator are skipped without being reported.
        if (name.isEmpty() || name == QLatin1String("--"))
            continue;
        (zitiert && IstProgrammdatei(name) ? ergebnis.dateien : ergebnis.abgewiesen) << name;
    }
    return ergebnis;
}

QString UnbekannteStartoption(const QStringList& argumente)
{
    // Qt's own options (qt6options(7)), with one or two dashes; those of the
    // first list take a value, after a blank or an "=".
    static const QStringList kMitWert{QStringLiteral("style"),
                                      QStringLiteral("stylesheet"),
                                      QStringLiteral("platform"),
                                      QStringLiteral("platformpluginpath"),
                                      QStringLiteral("platformtheme"),
                                      QStringLiteral("plugin"),
                                      QStringLiteral("qwindowgeometry"),
                                      QStringLiteral("qwindowicon"),
                                      QStringLiteral("qwindowtitle"),
                                      QStringLiteral("session"),
                                      QStringLiteral("display"),
                                      QStringLiteral("geometry"),
                                      QStringLiteral("qmljsdebugger"),
                                      QStringLiteral("dialogs"),
                                      QStringLiteral("fontengine"),
                                      QStringLiteral("title"),
                                      QStringLiteral("icon"),
                                      QStringLiteral("name")};
    static const QStringList kOhneWert{
        QStringLiteral("widgetcount"), QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
        QStringLiteral("sync"),        QStringLiteral("demo"),    QStringLiteral("help"),   QStringLiteral("version")};
    for (qsizetype i = 0; i < argumente.size(); ++i) {
        const QString& a = argumente[i];
        // Everything after "--" counts as a file, so the search ends with no unknown option.
        if (a == QLatin1String("--"))
            return {};
        // Plain arguments and a lone "-" are not options.
        if (!a.startsWith(QLatin1Char('-')) || a == QLatin1String("-"))
            continue;
        if (a == QLatin1String("-h") || a == QLatin1String("-v"))
            continue;
        // Drops one or two leading dashes and everything from the first "=": both "--style=fusion"
        // and "-style" give "style".
        const QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
        // A value-less option given a value, such as "--demo=1", falls through and is returned as
        // unknown.
        if (kOhneWert.contains(name) && !a.contains(QLatin1Char('=')))
            continue;
        if (kMitWert.contains(name)) {
            // Without "=" the value is the next argument, which is skipped, so "-platform xcb"
            // does not report "xcb"; when the option is the last argument, the increment just ends
            // the loop.
            if (!a.contains(QLatin1Char('=')))
                ++i;
            continue;
        }
        return a;
    }
    return {};
}

QString StartHilfe()
{
    return QStringLiteral("Usage: kovralog [--demo] [FILE.bmd|FILE.kaf]...\n"
                          "\n"
                          "Data logger software for QDX measuring instruments: finds the instruments on a\n"
                          "QUORLINK bus, runs and reads their data loggers, shows the data as tables and\n"
                          "diagrams, exports and prints them.\n"
                          "\n"
                          "Each measurement-data file (.bmd) named opens in a window of its own; a view\n"
                          "file (.kaf) restores its workspace. When the program is already running, it\n"
                          "opens the files and this start ends.\n"
                          "\n"
                          "Options:\n"
                          "  --demo          use a simulated bus of QDX instruments (port COM99)\n"
                          "  -h, --help      show this help and exit\n"
                          "  -v, --version   show the version and exit\n"
                          "Qt's own options (-platform, -style, ...) are understood too.\n"
                          "\n"
                          "User guide: /usr/share/doc/kovralog/user-guide.md (F1 in the program).\n");
}

} // namespace kovra
