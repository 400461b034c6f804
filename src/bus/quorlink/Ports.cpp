#include "bus/quorlink/Ports.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Portwache.h"
#include "bus/quorlink/SeriellerTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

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

int16_t StandardNummer(const QString& pfad)
{
    static const QRegularExpression ttyS(QStringLiteral("^/dev/ttyS(\\d+)$"));
    const auto treffer = ttyS.match(pfad);
    if (!treffer.hasMatch())
        return 0;
    const int n = treffer.captured(1).toInt();
    return n < kErsteFreieNummer - 1 ? int16_t(n + 1) : 0;
}

// Numbers given to paths for this process only (NeuePfadeMerken off).
std::map<int16_t, QString>& Sitzungspfade()
{
    static std::map<int16_t, QString> pfade;
    return pfade;
}

bool& PfadeMerken()
{
    static bool merken = true;
    return merken;
}

QString GespeicherterPfad(int16_t nummer)
{
    if (const auto it = Sitzungspfade().find(nummer); it != Sitzungspfade().end())
        return it->second;
    return Geraeteliste().value(kGeraete + QStringLiteral("/Device%1").arg(nummer)).toString();
}

const QString kEcho = QStringLiteral("Echo");

std::optional<bool>& EchoVorgabe()
{
    static std::optional<bool> vorgabe;
    return vorgabe;
}

// The number a key "Device<n>" stands for; 0 for anything else.
int16_t NummerAusSchluessel(const QString& schluessel)
{
    if (!schluessel.startsWith(QLatin1String("Device")))
        return 0;
    bool ok = false;
    const int n = schluessel.mid(6).toInt(&ok);
    return ok && n >= kErsteFreieNummer && n <= kLetzteNummer ? int16_t(n) : 0;
}

} // namespace

bool IstTerminal(const QString& pfad)
{
    const QByteArray name = QFile::encodeName(pfad);
    struct stat st {};
    if (pfad.isEmpty() || ::stat(name.constData(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Not ours to open (another group, or held by another program): the
        // name tells; opening it later says what is wrong.
        static const QRegularExpression terminalname(QStringLiteral("^/dev/(tty|pts/|rfcomm)"));
        return terminalname.match(QFileInfo(pfad).canonicalFilePath()).hasMatch();
    }
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    return terminal;
}

int16_t NummerFuerPfad(const QString& pfad)
{
    if (!IstTerminal(pfad))
        return 0;
    if (const int16_t n = StandardNummer(pfad))
        return n;
    const QString name = StabilerName(pfad);
    // A number stored under the adapter's kernel path, before it had a
    // stable name, moves over to that name: the number stays the user's.
    const QString kernelpfad = IstStabilerName(name) ? QFileInfo(pfad).canonicalFilePath() : QString();
    QSettings liste = Geraeteliste();
    liste.beginGroup(kGeraete);
    std::set<int16_t> belegt;
    int16_t alterEintrag = 0;
    for (const QString& schluessel : liste.childKeys()) {
        const int16_t n = NummerAusSchluessel(schluessel);
        if (n == 0)
            continue;
        const QString gespeichert = liste.value(schluessel).toString();
        if (gespeichert == name)
            return n;
        if (!kernelpfad.isEmpty() && gespeichert == kernelpfad && alterEintrag == 0)
            alterEintrag = n;
        belegt.insert(n);
    }
    if (alterEintrag != 0) {
        liste.setValue(QStringLiteral("Device%1").arg(alterEintrag), name);
        return alterEintrag;
    }
    for (const auto& [n, gemerkt] : Sitzungspfade()) {
        if (gemerkt == name)
            return n;
    }
    // The lowest free number: numbers of forgotten devices are used again,
    // and none lies beyond the range of a port number.
    for (int frei = kErsteFreieNummer; frei <= kLetzteNummer; ++frei) {
        if (belegt.count(int16_t(frei)) || Simulierte().count(int16_t(frei)) || Sitzungspfade().count(int16_t(frei)))
            continue;
        if (PfadeMerken())
            liste.setValue(QStringLiteral("Device%1").arg(frei), name);
        else
            Sitzungspfade()[int16_t(frei)] = name;
        return int16_t(frei);
    }
    return 0;
}

void NeuePfadeMerken(bool merken)
{
    PfadeMerken() = merken;
    if (merken)
        Sitzungspfade().clear();
}

int16_t PortAusText(const QString& text)
{
    // Numbers beyond a port number name no port: they must not wrap onto one.
    const auto nummer = [](const QString& t) {
        bool zahl = false;
        const int n = t.toInt(&zahl);
        return zahl && n >= 1 && n <= kLetzteNummer ? int16_t(n) : int16_t(0);
    };
    bool zahl = false;
    text.toLongLong(&zahl);
    if (zahl)
        return nummer(text);
    if (text.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
        return nummer(text.mid(3));
    return NummerFuerPfad(text);
}

QList<Portinfo> BekanntePorts()
{
    return BekanntePorts(AngeschlosseneAdapter());
}

QList<Portinfo> BekanntePorts(const QList<Adapter>& angeschlossen)
{
    std::map<int16_t, Portinfo> ports;
    // An adapter is listed under its stable name, the name its number is
    // stored under and the port is opened by.
    for (const Adapter& adapter : angeschlossen) {
        const int16_t n = NummerFuerPfad(adapter.pfad);
        if (n > 0)
            ports[n] = Portinfo{n, n < kErsteFreieNummer ? adapter.pfad : StabilerName(adapter.pfad),
                                Adapterbeschreibung(adapter), false, false};
    }
    // Devices the user named earlier (a simulator's pty, say).
    QSettings liste = Geraeteliste();
    liste.beginGroup(kGeraete);
    for (const QString& schluessel : liste.childKeys()) {
        const int16_t n = NummerAusSchluessel(schluessel);
        const QString pfad = liste.value(schluessel).toString();
        if (n > 0 && !ports.count(n))
            ports[n] = Portinfo{n, pfad, QString(), false, !IstTerminal(pfad)};
    }
    for (const auto& [n, sim] : Simulierte())
        ports[n] = Portinfo{n, QString(), sim.beschreibung, true, false};
    QList<Portinfo> ergebnis;
    for (const auto& [n, info] : ports)
        ergebnis << info;
    return ergebnis;
}

QList<Portinfo> VerfuegbarePorts()
{
    QList<Portinfo> ports = BekanntePorts();
    ports.removeIf([](const Portinfo& p) { return p.fehlt; });
    return ports;
}

bool VergissPort(int16_t nummer)
{
    QSettings liste = Geraeteliste();
    const QString schluessel = kGeraete + QStringLiteral("/Device%1").arg(nummer);
    if (!liste.contains(schluessel))
        return false;
    liste.remove(schluessel);
    liste.remove(kEcho + QStringLiteral("/Port%1").arg(nummer));
    return true;
}

bool Echounterdrueckung(int16_t nummer)
{
    if (EchoVorgabe())
        return *EchoVorgabe();
    return Geraeteliste().value(kEcho + QStringLiteral("/Port%1").arg(nummer), false).toBool();
}

void SetzeEchounterdrueckung(int16_t nummer, bool an)
{
    QSettings liste = Geraeteliste();
    const QString schluessel = kEcho + QStringLiteral("/Port%1").arg(nummer);
    if (an)
        liste.setValue(schluessel, true);
    else
        liste.remove(schluessel);
}

void ErzwingeEchounterdrueckung(std::optional<bool> an)
{
    EchoVorgabe() = an;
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
    const QString pfad = port->geraetepfad;
    const bool echo = Echounterdrueckung(nummer);
    Portwache::Oeffner oeffnen = [pfad, baud, echo](int16_t& f) -> std::unique_ptr<Transport> {
        if (!IstTerminal(pfad)) {
            f = R_PortFehlt;
            return nullptr;
        }
        return SeriellerTransport::Oeffnen(pfad, baud, f, echo);
    };
    auto transport = oeffnen(fehler);
    if (!transport)
        return nullptr;
    // A pseudo-terminal's number goes to the next program that asks for one:
    // such a path is never opened again behind the user's back.
    if (pfad.startsWith(QLatin1String("/dev/pts/")))
        oeffnen = nullptr;
    return std::make_unique<Portwache>(nummer, std::move(transport), std::move(oeffnen));
}

} // namespace kovra::quorlink
