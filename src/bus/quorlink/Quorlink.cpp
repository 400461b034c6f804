#include "bus/quorlink/Quorlink.h"

#include "bus/quorlink/Bibliothekstexte.h"
#include "bus/quorlink/Funktionstabelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Transport.h"

#include <QDate>

#include <algorithm>
#include <map>
#include <vector>

namespace kovra::quorlink {
namespace {

// Channels an instrument can have: its addresses run from its base on.
constexpr int kMaxKanaeleJeGeraet = 99;

// The library's state: one open bus line at a time, like the serial port it
// stands for.
struct Zustand {
    std::unique_ptr<Transport> transport;
    uint8_t leitung = 8; // the line setting the port was opened with
    // The setting of every device the last scan found, and of addresses
    // that answered -32 to one setting and the other since: the bus may
    // carry instruments of both generations.
    std::map<uint16_t, uint8_t> leitungJeAdresse;
    int16_t zusatzverzoegerung = 0;
    std::vector<rahmen::Antwort> geraete;
    int scanGestoert = 0;
    int16_t anfragenummer = 0;

    // Every try of a request gets a number of its own, which the answer
    // echoes in its parameter word: a late answer to an earlier try or
    // request cannot pass for this one's.
    int16_t NaechsteAnfragenummer()
    {
        anfragenummer = int16_t(anfragenummer % 32767 + 1);
        return anfragenummer;
    }
    // The setting of the device an address belongs to: the one remembered
    // for the nearest known address at or below it (a device's channels
    // follow its base address), else the port's.
    uint8_t LeitungFuer(uint16_t adresse) const
    {
        auto it = leitungJeAdresse.upper_bound(adresse);
        if (it == leitungJeAdresse.begin())
            return leitung;
        --it;
        return adresse - it->first < kMaxKanaeleJeGeraet ? it->second : leitung;
    }
    void Vergessen()
    {
        geraete.clear();
        leitungJeAdresse.clear();
        scanGestoert = 0;
    }
};

// The two frame timing generations (second line parameter of QLOpenCom).
uint8_t AndereLeitung(uint8_t leitung)
{
    return leitung == 10 ? 8 : 10;
}

Zustand& Bus()
{
    static Zustand z;
    return z;
}

bool IstUhrfunktion(int16_t funktion)
{
    return funktion == F_UhrLesen || funktion == F_UhrStellen;
}

// Every request is tried this often when it only reads; one lost or
// garbled answer on a noisy line then costs time, not the operation.
constexpr int kVersuche = 4;

// Sends a request and returns its answer only when it fits the request;
// reads are repeated after a line fault, writes never (the caller reads the
// state again instead).
// Tries a request up to `versuche` times while the line faults; the first
// try that brings no answer at all ends it when `stummBeendet`.
int16_t Versuchen(rahmen::Anfrage& anfrage, rahmen::Antwort& antwort, int versuche, bool stummBeendet)
{
    Zustand& bus = Bus();
    int16_t rc = R_KeineAntwort;
    for (int versuch = 0; versuch < versuche; ++versuch) {
        antwort = {};
        anfrage.param = bus.NaechsteAnfragenummer();
        rc = bus.transport->Austausch(anfrage, antwort);
        if (rc == R_Erfolg)
            rc = PruefeAntwort(anfrage, antwort);
        if (!IstLeitungsfehler(rc) || (stummBeendet && rc == R_KeineAntwort))
            break;
    }
    return rc;
}

// Sends a request and returns its answer only when it fits the request;
// reads are repeated after a line fault, writes never (the caller reads the
// state again instead).
int16_t Uebertrage(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    Zustand& bus = Bus();
    if (!bus.transport)
        return R_PortNichtOffen;
    const int versuche = Wiederholbar(anfrage) ? kVersuche : 1;
    rahmen::Anfrage nummeriert = anfrage;
    nummeriert.leitung = bus.LeitungFuer(anfrage.adresse);
    int16_t rc = Versuchen(nummeriert, antwort, versuche, false);
    // A device of the other line generation refuses the frame without
    // acting on it (-32), whatever its address: the request goes again with
    // the other setting, which is kept for that address when it is
    // understood. A write is safe to send again here. When the other
    // setting brings no answer at all, the -32 stands (nothing of the other
    // generation there either), and costs one answer time, not four.
    if (rc == R_Erfolg && antwort.rueckgabe == R_Leitungseinstellung) {
        rahmen::Anfrage andere = nummeriert;
        andere.leitung = AndereLeitung(nummeriert.leitung);
        rahmen::Antwort zweite;
        const int16_t rc2 = Versuchen(andere, zweite, versuche, true);
        if (rc2 == R_Erfolg && zweite.rueckgabe != R_Leitungseinstellung) {
            antwort = zweite;
            bus.leitungJeAdresse[anfrage.adresse] = andere.leitung;
        } else if (rc2 != R_KeineAntwort) {
            rc = rc2;
            antwort = zweite;
        }
    }
    if (rc == R_KeineAntwort && IstUhrfunktion(anfrage.funktion))
        rc = R_UhrAntwortFehlt;
    return rc;
}

} // namespace

bool IstLeitungsfehler(int16_t rc)
{
    return rc == R_KeineAntwort || rc == R_UhrAntwortFehlt || rc == R_AntwortGestoert || rc == R_AntwortUnvollstaendig
           || rc == R_FalscheAntwort || rc == R_AntwortUnpassend;
}

int16_t QLOpenCom(int16_t port, int16_t p1, int16_t p2)
{
    QLCloseCom();
    int16_t fehler = R_Erfolg;
    auto transport = OeffneTransport(port, int(p1) * int(p2), fehler);
    if (!transport)
        return fehler;
    OeffneMitTransport(std::move(transport), p2);
    return R_Erfolg;
}

void OeffneMitTransport(std::unique_ptr<Transport> transport, int16_t p2)
{
    Zustand& bus = Bus();
    bus.transport = std::move(transport);
    bus.leitung = uint8_t(p2);
    bus.Vergessen();
    if (bus.transport)
        bus.transport->SetzeZusatzverzoegerung(bus.zusatzverzoegerung);
}

void QLCloseCom()
{
    Bus().transport.reset();
    Bus().Vergessen();
}

int16_t QLTransmit(int16_t adresse, int16_t funktion, Austauschblock& block)
{
    rahmen::Anfrage anfrage;
    anfrage.adresse = uint16_t(adresse);
    anfrage.funktion = funktion;
    anfrage.param = block.param;
    anfrage.r = block.r;
    anfrage.werte.zahlen.assign(1, block.b[0]);
    // Nothing of an earlier answer may pass for part of this one.
    block.b.fill(0.0);
    rahmen::Antwort antwort;
    const int16_t rc = Uebertrage(anfrage, antwort);
    if (rc != R_Erfolg)
        return rc;
    // Instruments fill the buffer also with an error code (the last record's
    // date, say), so it is taken in any case; its size was checked.
    block.r = antwort.r;
    // The first record a block answer names was checked against the request;
    // the caller gets the values alone, from b(0) on.
    const auto& zahlen = antwort.werte.zahlen;
    const std::size_t weg = funktion == F_LoggerBlock && antwort.rueckgabe == R_Erfolg && !zahlen.empty() ? 1 : 0;
    std::copy_n(zahlen.begin() + qsizetype(weg), std::min(zahlen.size() - weg, block.b.size()), block.b.begin());
    return antwort.rueckgabe;
}

int16_t QLTransmitString(int16_t adresse, int16_t funktion, int16_t& param, QByteArray& puffer, int32_t& r)
{
    rahmen::Anfrage anfrage;
    anfrage.adresse = uint16_t(adresse);
    anfrage.funktion = funktion;
    anfrage.param = param;
    anfrage.r = uint32_t(r);
    puffer.fill('\0');
    rahmen::Antwort antwort;
    const int16_t rc = Uebertrage(anfrage, antwort);
    if (rc != R_Erfolg)
        return rc;
    r = int32_t(antwort.r);
    const QByteArray& bytes = antwort.werte.bytes;
    std::copy_n(bytes.begin(), std::min(bytes.size(), puffer.size()), puffer.begin());
    return antwort.rueckgabe;
}

int16_t QLSysinit(int16_t)
{
    Zustand& bus = Bus();
    if (!bus.transport)
        return R_PortNichtOffen;
    bus.Vergessen();
    Scanergebnis erster;
    int16_t rc = bus.transport->Scannen(bus.leitung, erster);
    if (rc < 0)
        return rc;
    bus.scanGestoert = erster.gestoert;
    bool falscheLeitung = false;
    std::map<uint16_t, rahmen::Antwort> gefunden;
    for (const rahmen::Antwort& a : erster.antworten) {
        if (a.rueckgabe == R_Leitungseinstellung)
            falscheLeitung = true;
        else if (a.rueckgabe >= 0 && gefunden.emplace(a.adresse, a).second)
            bus.leitungJeAdresse[a.adresse] = bus.leitung;
    }
    // Devices of the other generation answered -32: a second scan with the
    // other setting lists them, and their requests use it from now on.
    if (falscheLeitung) {
        Scanergebnis zweiter;
        const uint8_t andere = AndereLeitung(bus.leitung);
        rc = bus.transport->Scannen(andere, zweiter);
        if (rc < 0 && gefunden.empty())
            return rc;
        bus.scanGestoert += zweiter.gestoert;
        for (const rahmen::Antwort& a : zweiter.antworten) {
            if (a.rueckgabe >= 0 && gefunden.emplace(a.adresse, a).second)
                bus.leitungJeAdresse[a.adresse] = andere;
        }
    }
    for (const auto& [adresse, antwort] : gefunden)
        bus.geraete.push_back(antwort);
    return rahmen::Scanausgang(bus.geraete.size(), falscheLeitung ? int16_t(R_Leitungseinstellung) : int16_t(R_Erfolg),
                               bus.scanGestoert > 0);
}

int QLScanGestoert()
{
    return Bus().scanGestoert;
}

int32_t QLReadID(int16_t index)
{
    const auto& g = Bus().geraete;
    return index >= 0 && std::size_t(index) < g.size() ? int32_t(g[index].r) : 0;
}

int16_t QLReadAddress(int16_t index)
{
    const auto& g = Bus().geraete;
    return index >= 0 && std::size_t(index) < g.size() ? int16_t(g[index].adresse) : 0;
}

int16_t SearchForComPorts(int16_t* ports, int16_t anzahl)
{
    int16_t gefunden = 0;
    for (const Portinfo& port : VerfuegbarePorts()) {
        if (gefunden >= anzahl)
            break;
        ports[gefunden++] = port.nummer;
    }
    return gefunden;
}

void SetAdditionalDelay(int16_t verzoegerung)
{
    Zustand& bus = Bus();
    bus.zusatzverzoegerung = std::max<int16_t>(0, verzoegerung);
    if (bus.transport)
        bus.transport->SetzeZusatzverzoegerung(bus.zusatzverzoegerung);
}

int16_t AdditionalDelay()
{
    return Bus().zusatzverzoegerung;
}

int16_t GetVersionNumber()
{
    return kBibliotheksversion;
}

QString GetErrorMessageRet(int32_t codeMitSprache)
{
    int32_t code;
    Bibliothekssprache sprache;
    TeileCode(codeMitSprache, code, sprache);
    return Fehlertext(code, sprache);
}

QString GetErrorMessageFL(double fehlerwert, int32_t sprachoffset)
{
    int32_t code;
    Bibliothekssprache sprache;
    TeileCode(sprachoffset, code, sprache);
    return Sensorfehlertext(fehlerwert, sprache);
}

QString GetMeasurement(int32_t codeMitSprache)
{
    int32_t code;
    Bibliothekssprache sprache;
    TeileCode(codeMitSprache, code, sprache);
    return Messarttext(code, sprache);
}

QString GetUnit(int32_t codeMitSprache)
{
    int32_t code;
    Bibliothekssprache sprache;
    TeileCode(codeMitSprache, code, sprache);
    return Einheitentext(code, sprache);
}

QString GetType(int32_t id)
{
    return Typname(id);
}

void ConvertIntsToDate(int32_t wort1, int32_t wort2, double& datum)
{
    // First word: the date as yyyymmdd; second: seconds since midnight.
    const QDate tag(wort1 / 10000, (wort1 / 100) % 100, wort1 % 100);
    if (!tag.isValid() || wort2 < 0 || wort2 >= 86400) {
        datum = 0;
        return;
    }
    datum = double(QDate(1899, 12, 30).daysTo(tag)) + wort2 / 86400.0;
}

QString GeraeteTyp(int32_t id)
{
    // Compared without sign: IDs of the 9xx groups have the top bit set.
    if (uint32_t(id) <= 0xFFFFFu)
        return QStringLiteral("QDX 3xxx");
    const QString name = GetType(id);
    if (!name.isEmpty())
        return name;
    // A type the library does not know yet is named by its type group.
    return QStringLiteral("QDX %1").arg(uint32_t(id) >> 20, 3, 16, QLatin1Char('0')).toUpper();
}

} // namespace kovra::quorlink
