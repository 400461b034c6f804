#include "bus/quorlink/Ports.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/SeriellerTransport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSettings>

#include <map>

namespace kovra::quorlink {
namespace {

struct SimulierterPort {
    QString beschreibung;
    TransportFabrik fabrik;
};

std::map<int16_t, SimulierterPort>& Simulierte()
{
    static std::map<int16_t, SimulierterPort> ports;
    return ports;
}

// The numbers of other devices live beside the port names, in the group
// "Devices" that every caller enters.
QSettings Geraeteliste()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("CV_COMPorts"),
                     QStringLiteral("CV_COMPorts"));
}

const QString kGeraete = QStringLiteral("Devices");

// The name under which a device keeps its number: its link in
// /dev/serial/by-id when it has one (the same adapter on another USB socket
// keeps its name there), else its path.
QString StabilerName(const QString& pfad)
{
    const QString kanonisch = QFileInfo(pfad).canonicalFilePath();
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo& link : byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == kanonisch)
            return link.absoluteFilePath();
    }
    return pfad;
}

int16_t StandardNummer(const QString& pfad)
{
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
    const auto treffer = ttyS.match(pfad);
    if (!treffer.hasMatch())
        return 0;
    const int n = treffer.captured(1).toInt();
    return n < kErsteFreieNummer - 1 ? int16_t(n + 1) : 0;
}

QString GespeicherterPfad(int16_t nummer)
{
    return Geraeteliste().value(kGeraete + QStringLiteral("/Device%1").arg(nummer)).toString();
}

bool IstGeraet(const QString& pfad)
{
    const QFileInfo info(pfad);
    return info.exists() && !info.isDir() && !info.isFile();
}

} // namespace

int16_t NummerFuerPfad(const QString& pfad)
{
    if (pfad.isEmpty() || !IstGeraet(pfad))
        return 0;
    if (const int16_t n = StandardNummer(pfad))
        return n;
    const QString name = StabilerName(pfad);
    QSettings liste = Geraeteliste();
    liste.beginGroup(kGeraete);
    int16_t frei = kErsteFreieNummer;
    for (const QString& schluessel : liste.childKeys()) {
        const int16_t n = int16_t(schluessel.mid(6).toInt());
        if (liste.value(schluessel).toString() == name)
            return n;
        if (n >= frei)
            frei = int16_t(n + 1);
    }
    while (Simulierte().count(frei))
        ++frei;
    liste.setValue(QStringLiteral("Device%1").arg(frei), name);
    return frei;
}

int16_t PortAusText(const QString& text)
{
    bool zahl = false;
    const int n = text.toInt(&zahl);
    if (zahl)
        return int16_t(n);
    if (text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return int16_t(text.mid(3).toInt());
    return NummerFuerPfad(text);
}

QList<Portinfo> VerfuegbarePorts()
{
    std::map<int16_t, Portinfo> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        const QString pfad = info.systemLocation();
        const int16_t n = NummerFuerPfad(pfad);
        if (n > 0)
            ports[n] = Portinfo{n, pfad, info.description(), false};
    }
    // Devices the user named earlier (a simulator's pty, say) that exist now.
    QSettings liste = Geraeteliste();
    liste.beginGroup(kGeraete);
    for (const QString& schluessel : liste.childKeys()) {
        const int16_t n = int16_t(schluessel.mid(6).toInt());
        const QString pfad = liste.value(schluessel).toString();
        if (n > 0 && !ports.count(n) && IstGeraet(pfad))
            ports[n] = Portinfo{n, pfad, QString(), false};
    }
    for (const auto& [n, sim] : Simulierte())
        ports[n] = Portinfo{n, QString(), sim.beschreibung, true};
    QList<Portinfo> liste2;
    for (const auto& [n, info] : ports)
        liste2 << info;
    return liste2;
}

std::optional<Portinfo> PortFuer(int16_t nummer)
{
    if (const auto it = Simulierte().find(nummer); it != Simulierte().end())
        return Portinfo{nummer, QString(), it->second.beschreibung, true};
    QString pfad = nummer < kErsteFreieNummer ? QStringLiteral("/dev/ttyS%1").arg(nummer - 1)
                                              : GespeicherterPfad(nummer);
    if (pfad.isEmpty())
        return std::nullopt;
    return Portinfo{nummer, pfad, QString(), false};
}

void RegistriereSimuliertenPort(int16_t nummer, const QString& beschreibung, TransportFabrik fabrik)
{
    Simulierte()[nummer] = SimulierterPort{beschreibung, std::move(fabrik)};
}

void EntferneSimuliertenPort(int16_t nummer)
{
    Simulierte().erase(nummer);
}

std::unique_ptr<Transport> OeffneTransport(int16_t nummer, int baud, int16_t& fehler)
{
    fehler = R_Erfolg;
    if (const auto it = Simulierte().find(nummer); it != Simulierte().end()) {
        QString text;
        auto transport = it->second.fabrik(text);
        if (!transport)
            fehler = R_PortFehlt;
        return transport;
    }
    const auto port = PortFuer(nummer);
    if (!port) {
        fehler = R_PortFehlt;
        return nullptr;
    }
    return SeriellerTransport::Oeffnen(port->geraetepfad, baud, fehler);
}

} // namespace kovra::quorlink
