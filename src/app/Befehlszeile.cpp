#include "app/Befehlszeile.h"

namespace kovra {

int BefehlsZeileAbrufen(const QString& befehlszeile, QStringList& rueckgabe, int maxArgs)
{
    QStringList argumente(maxArgs + 1);
    int anzahl = 0;
    bool inArgument = false;
    for (const QChar c : befehlszeile) {
        if (c == QLatin1Char('\t')) {
            inArgument = false;
            continue;
        }
        if (!inArgument) {
            if (anzahl == maxArgs)
                break;
            ++anzahl;
            inArgument = true;
        }
        argumente[anzahl] += c;
    }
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

QStringList BefehlszeilenDateien(const QString& befehlszeile)
{
    // Every argument: a file manager hands over all the files selected.
    QStringList argumente;
    const int anzahl = BefehlsZeileAbrufen(befehlszeile, argumente, int(befehlszeile.count(QLatin1Char('\t'))) + 1);
    QStringList dateien;
    for (int i = 1; i <= anzahl; ++i) {
        const QString& a = argumente[i];
        if ((a.endsWith(QLatin1String(".bmd\"")) || a.endsWith(QLatin1String(".kaf\""))) && a.size() >= 2)
            dateien << a.mid(1, a.size() - 2);
    }
    return dateien;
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
