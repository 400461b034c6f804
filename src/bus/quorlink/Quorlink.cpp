#include "bus/quorlink/Quorlink.h"

#include "bus/quorlink/Bibliothekstexte.h"
#include "bus/quorlink/Funktionstabelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Transport.h"

#include <QDate>

#include <algorithm>
#include <vector>

namespace kovra::quorlink {
namespace {

// The library's state: one open bus line at a time, like the serial port it
// stands for.
struct Zustand {
    std::unique_ptr<Transport> transport;
    uint8_t leitung = 8;
    int16_t zusatzverzoegerung = 0;
    std::vector<rahmen::Antwort> geraete;
    int16_t anfragenummer = 0;

    // Every try of a request gets a number of its own, which the answer
    // echoes in its parameter word: a late answer to an earlier try or
    // request cannot pass for this one's.
    int16_t NaechsteAnfragenummer()
    {
        anfragenummer = int16_t(anfragenummer % 32767 + 1);
        return anfragenummer;
    }
};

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
int16_t Uebertrage(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    Zustand& bus = Bus();
    if (!bus.transport)
        return R_PortNichtOffen;
    const int versuche = Wiederholbar(anfrage) ? kVersuche : 1;
    int16_t rc = R_KeineAntwort;
    rahmen::Anfrage nummeriert = anfrage;
    for (int versuch = 0; versuch < versuche; ++versuch) {
        antwort = {};
        nummeriert.param = bus.NaechsteAnfragenummer();
        rc = bus.transport->Austausch(nummeriert, antwort);
        if (rc == R_Erfolg)
            rc = PruefeAntwort(nummeriert, antwort);
        if (!IstLeitungsfehler(rc))
            break;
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
    bus.geraete.clear();
    if (bus.transport)
        bus.transport->SetzeZusatzverzoegerung(bus.zusatzverzoegerung);
}

void QLCloseCom()
{
    Bus().transport.reset();
    Bus().geraete.clear();
}

int16_t QLTransmit(int16_t adresse, int16_t funktion, Austauschblock& block)
{
    rahmen::Anfrage anfrage;
    anfrage.adresse = uint16_t(adresse);
    anfrage.funktion = funktion;
    anfrage.param = block.param;
    anfrage.r = block.r;
    anfrage.leitung = Bus().leitung;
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
    std::copy_n(antwort.werte.zahlen.begin(), std::min(antwort.werte.zahlen.size(), block.b.size()), block.b.begin());
    return antwort.rueckgabe;
}

int16_t QLTransmitString(int16_t adresse, int16_t funktion, int16_t& param, QByteArray& puffer, int32_t& r)
{
    rahmen::Anfrage anfrage;
    anfrage.adresse = uint16_t(adresse);
    anfrage.funktion = funktion;
    anfrage.param = param;
    anfrage.r = uint32_t(r);
    anfrage.leitung = Bus().leitung;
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
    const int16_t rc = bus.transport->Aufzaehlen(bus.leitung, bus.geraete);
    if (rc < 0)
        bus.geraete.clear();
    return rc;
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
