/*
 * Lists the serial devices the system reports and maps a kernel device path to its link in the
 * folder of stable names. Every lookup goes through Ordner, so a folder set by SetzeNamensordner
 * affects both StabilerName and IstStabilerName. Geraetegruppe reads the owning group of the
 * device file with POSIX calls.
 */
#include "bus/quorlink/Portnamen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPortInfo>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kovra::quorlink {
namespace {

QString& Namensordner()
{
    // Shared by every call in the process; empty means the system folder.
    static QString ordner;
    return ordner;
}

QString Ordner()
{
    return Namensordner().isEmpty() ? QStringLiteral("/dev/serial/by-id") : Namensordner();
}

} // namespace

QList<Adapter> AngeschlosseneAdapter()
{
    QList<Adapter> adapter;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        adapter << Adapter{info.systemLocation(), info.manufacturer(), info.description(), info.serialNumber()};
    return adapter;
}

QString StabilerName(const QString& pfad)
{
    // An empty canonical path means the file does not exist, so the path is returned as it came.
    const QString kanonisch = QFileInfo(pfad).canonicalFilePath();
    if (kanonisch.isEmpty())
        return pfad;
    const QDir byId(Ordner());
    // Links are matched by the device they finally point to, so a path that is itself a link still
    // finds its stable name.
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
        if (link.isSymLink() && link.canonicalFilePath() == kanonisch)
            return link.absoluteFilePath();
    }
    return pfad;
}

bool IstStabilerName(const QString& pfad)
{
    // Only the folder part of the path is compared, without resolving links.
    return QFileInfo(pfad).absolutePath() == QDir(Ordner()).absolutePath();
}

void SetzeNamensordner(const QString& ordner)
{
    Namensordner() = ordner;
}

QString Adapterbeschreibung(const Adapter& adapter)
{
    const QString hersteller = adapter.hersteller.trimmed();
    const QString bezeichnung = adapter.bezeichnung.trimmed();
    QString text = bezeichnung;
    // Example: manufacturer "Ab" and description "ab Cable" give "ab Cable"; with serial number
    // "7" the result is "ab Cable, 7".
    if (!hersteller.isEmpty() && !bezeichnung.startsWith(hersteller, Qt::CaseInsensitive))
        text = bezeichnung.isEmpty() ? hersteller : hersteller + QLatin1Char(' ') + bezeichnung;
    const QString nummer = adapter.seriennummer.trimmed();
    if (!nummer.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + nummer;
    return text;
}

QString Geraetegruppe(const QString& pfad)
{
    struct stat st {};
    if (pfad.isEmpty() || ::stat(QFile::encodeName(pfad).constData(), &st) != 0)
        return {};
    // sysconf gives -1 when there is no fixed limit; the buffer then takes 16384 bytes.
    long groesse = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> puffer(std::size_t(groesse > 0 ? groesse : 16384));
    struct group gruppe {};
    struct group* gefunden = nullptr;
    if (::getgrgid_r(st.st_gid, &gruppe, puffer.data(), puffer.size(), &gefunden) != 0 || !gefunden)
        return {};
    return QString::fromLocal8Bit(gefunden->gr_name);
}

} // namespace kovra::quorlink
