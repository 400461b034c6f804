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
#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

namespace kovra {
namespace {

const QRegularExpression& Dateimuster()
{
    static const QRegularExpression muster(QStringLiteral("^live-(\\d+)-a(\\d+)-(\\d+)\\.bmd$"));
    return muster;
}

QString Sperrdatei(qint64 pid)
{
    return WiederherstellungsOrdner() + QStringLiteral("/live-%1.lock").arg(pid);
}

// Each recording process holds a lock on a file named after it for as long
// as it lives. The system lets go of it the moment the process ends, even
// while its number still stands as a zombie or has gone to another program.
void EigeneSperreHalten()
{
    static int fd = -1;
    if (fd >= 0)
        return;
    const QByteArray pfad = QFile::encodeName(Sperrdatei(QCoreApplication::applicationPid()));
    fd = ::open(pfad.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
    }
}

// Whether a process is still there: not ended, and no zombie whose number
// only waits for its parent.
bool ProzessDa(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (name) S ...": the state follows the name, which may hold ')' itself.
    const QByteArray zeile = stat.readAll();
    const qsizetype klammer = zeile.lastIndexOf(')');
    const char zustand = klammer >= 0 && klammer + 2 < zeile.size() ? zeile[klammer + 2] : '?';
    return zustand != 'Z' && zustand != 'X';
}

// Whether the process that wrote recovery files under `pid` still runs.
bool ProzessLaeuft(qint64 pid)
{
    const QByteArray pfad = QFile::encodeName(Sperrdatei(pid));
    const int fd = ::open(pfad.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        const bool gesperrt = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return gesperrt;
    }
    // Files of a version without the lock: the number, and only when it is
    // still one of ours (a number the system handed to another program since
    // then does not count).
    if (!ProzessDa(pid))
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
    EigeneSperreHalten();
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
    // Locks of ended processes whose files are all dealt with.
    for (const QFileInfo& sperre : ordner.entryInfoList({QStringLiteral("live-*.lock")}, QDir::Files)) {
        const qint64 pid = sperre.completeBaseName().mid(5).toLongLong();
        if (pid != QCoreApplication::applicationPid() && !ProzessLaeuft(pid)
            && ordner.entryList({QStringLiteral("live-%1-*.bmd").arg(pid)}, QDir::Files).isEmpty())
            QFile::remove(sperre.absoluteFilePath());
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
