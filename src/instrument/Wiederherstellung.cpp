#include "instrument/Wiederherstellung.h"

#include "common/Benutzerdialoge.h"
#include "common/Dateiwahl.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <signal.h>
#include <unistd.h>

namespace kovra {
namespace {

const QRegularExpression& Dateimuster()
{
    static const QRegularExpression muster(QStringLiteral("^live-(\\d+)-a(\\d+)-(\\d+)\\.bmd$"));
    return muster;
}

// Whether the process still runs and is one of ours: a number the system
// handed to another program since then does not count.
bool ProzessLaeuft(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile name(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!name.open(QIODevice::ReadOnly))
        return true;
    return name.readAll().trimmed().startsWith("kovralog");
}

} // namespace

QString WiederherstellungsOrdner()
{
    const QString ordner = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                           + QStringLiteral("/kovralog/recovery");
    if (QDir().mkpath(ordner))
        QFile::setPermissions(ordner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return ordner;
}

QString Wiederherstellungsdatei(int16_t adresse, int nummer)
{
    return WiederherstellungsOrdner()
           + QStringLiteral("/live-%1-a%2-%3.bmd").arg(QCoreApplication::applicationPid()).arg(adresse).arg(nummer);
}

QStringList VerwaisteWiederherstellungen()
{
    QDir ordner(WiederherstellungsOrdner());
    QStringList verwaist;
    const QFileInfoList dateien = ordner.entryInfoList({QStringLiteral("live-*.bmd")}, QDir::Files,
                                                       QDir::Time | QDir::Reversed);
    for (const QFileInfo& info : dateien) {
        const QRegularExpressionMatch treffer = Dateimuster().match(info.fileName());
        if (!treffer.hasMatch())
            continue;
        const qint64 pid = treffer.captured(1).toLongLong();
        if (pid != QCoreApplication::applicationPid() && !ProzessLaeuft(pid))
            verwaist << info.absoluteFilePath();
    }
    return verwaist;
}

int WiederherstellungAnbieten(const std::function<void(const QString& datei)>& oeffnen)
{
    const QStringList dateien = VerwaisteWiederherstellungen();
    if (dateien.isEmpty())
        return 0;
    const Antwort antwort = Dialoge().Meldung(Meldungsart::Frage, LadeText(0), LadeText(1616).arg(dateien.size()),
                                              Knoepfe::JaNeinAbbrechen);
    if (antwort == Antwort::Nein) {
        for (const QString& datei : dateien)
            QFile::remove(datei);
        return 0;
    }
    if (antwort != Antwort::Ja)
        return 0;
    int gesichert = 0;
    for (const QString& datei : dateien) {
        const QRegularExpressionMatch treffer = Dateimuster().match(QFileInfo(datei).fileName());
        const QString vorschlag = Dateivorschlag(LadeText(1605) + QLatin1Char(' ') + LadeText(2) + QLatin1Char(' ')
                                                     + treffer.captured(2),
                                                 QFileInfo(datei).lastModified().date(), QStringLiteral("bmd"));
        const auto ziel = Dialoge().DateiSpeichern({LadeText(1617), LadeText(403), vorschlag});
        if (!ziel)
            continue;
        // Copied, then removed: a copy across file systems must not lose it half way.
        if (QFileInfo::exists(*ziel))
            QFile::remove(*ziel);
        QFile quelle(datei);
        if (!quelle.copy(*ziel)) {
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(1617),
                              LadeText(1009).arg(QDir::toNativeSeparators(*ziel), quelle.errorString()));
            continue;
        }
        QFile::remove(datei);
        ++gesichert;
        if (oeffnen)
            oeffnen(*ziel);
    }
    return gesichert;
}

} // namespace kovra
