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
    QStringList argumente;
    const int anzahl = BefehlsZeileAbrufen(befehlszeile, argumente, 2);
    QStringList dateien;
    for (int i = 1; i <= anzahl; ++i) {
        const QString& a = argumente[i];
        if ((a.endsWith(QLatin1String(".bmd\"")) || a.endsWith(QLatin1String(".kaf\""))) && a.size() >= 2)
            dateien << a.mid(1, a.size() - 2);
    }
    return dateien;
}

} // namespace kovra
