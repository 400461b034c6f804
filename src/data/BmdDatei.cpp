#include "data/BmdDatei.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Codepage.h"
#include "common/Zieldatei.h"
#include "state/Programmzustand.h"
#include "data/Wertkerne.h"
#include "text/Texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

// Header fields and values are copied as they lie in the file.
static_assert(std::endian::native == std::endian::little, "the .bmd reader and writer need a little-endian host");

namespace kovra::bmd {
namespace {

// Fixed offsets of the layout.
constexpr qsizetype kOffTypLaenge = 0;
constexpr qsizetype kOffTypText = 2;
constexpr qsizetype kOffVersion = 50;
constexpr qsizetype kOffKommentarPos = 99;
constexpr qsizetype kOffKommentarLaenge = 103;
constexpr qsizetype kOffGeraetekanalzahl = 999;
constexpr qsizetype kOffIDNummer = 1003;
constexpr qsizetype kOffGeraetekanaele = 1099;
constexpr qsizetype kGeraetekanalGroesse = 30;
constexpr qsizetype kOffDatenkanalzahl = 1999;
constexpr qsizetype kOffDatensaetze = 2003;
constexpr qsizetype kOffZyklisch = 2007;
constexpr qsizetype kOffZykluszeit = 2011;
constexpr qsizetype kOffDatenkanaele = 2099;
constexpr qsizetype kDatenkanalGroesse = 100;
constexpr qsizetype kBeschriftung = 40;
constexpr qsizetype kOffStart = 3999;
constexpr qsizetype kOffWerte = 4007;
constexpr qsizetype kLidKopf = 10; // Z, L2 and six zero bytes

constexpr double kSekundenProTag = 86400.0;

// Version-1 files kept sensor error codes unconverted, from this value on.
constexpr double kV1FehlerAb = 13056.0;

template <typename T>
T Lies(const char* p)
{
    T wert;
    std::memcpy(&wert, p, sizeof wert);
    return wert;
}

template <typename T>
void Schreibe(char* p, T wert)
{
    std::memcpy(p, &wert, sizeof wert);
}

// Records per piece of work: large enough that progress and buffer
// handling cost nothing, small enough to keep a write buffer near 1 MB.
int32_t Blockgroesse(qsizetype datensatzBytes)
{
    return int32_t(std::max<qsizetype>(4096, (qsizetype(1) << 20) / std::max<qsizetype>(datensatzBytes, 1)));
}

Leseergebnis Unbekannt(const QString& grund)
{
    Leseergebnis r;
    r.fehler = Lesefehler::UnbekanntesFormat;
    r.beschreibung = grund;
    return r;
}

Leseergebnis Beschaedigt(int nummer, const QString& grund)
{
    Leseergebnis r;
    r.fehler = Lesefehler::Beschaedigt;
    r.nummer = nummer;
    r.beschreibung = grund;
    return r;
}

QString Einheit(int32_t code)
{
    // Codes come from the file; one that cannot carry the language offset is
    // no unit the library knows.
    const int64_t mitSprache = int64_t(code) + Zustand().DLLSprache;
    if (mitSprache < std::numeric_limits<int32_t>::min() || mitSprache > std::numeric_limits<int32_t>::max())
        return QStringLiteral(" ");
    QString text = quorlink::GetUnit(int32_t(mitSprache));
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

// The caption field without its padding.
QString Beschriftung(const char* p)
{
    qsizetype laenge = kBeschriftung;
    while (laenge > 0 && p[laenge - 1] == ' ')
        --laenge;
    return AusAchtBit(QByteArrayView(p, laenge));
}

// Exactly `laenge` bytes: cut or padded with spaces.
void TextFeld(char* ziel, QStringView text, qsizetype laenge)
{
    const QByteArray bytes = ZuAchtBit(text);
    const qsizetype n = std::min(bytes.size(), laenge);
    std::memcpy(ziel, bytes.constData(), size_t(n));
    std::memset(ziel + n, ' ', size_t(laenge - n));
}

qsizetype Werte(const Messdaten& daten)
{
    return qsizetype(daten.Datensaetze()) * (daten.DatenKanalzahl() + (daten.DatenZyklisch ? 0 : 1));
}

// Emits the file in pieces, so that saving never holds a second copy of
// the values. `senke` returns false to stop.
template <typename Senke>
bool Ausgeben(const Geraetebeschreibung& geraet, const Messdaten& daten, const QByteArray& kommentar, Senke&& senke,
              const Fortschritt& fortschritt)
{
    const bool lid = daten.ZusLoggerKanaele != 0;
    const int K = daten.DatenKanalzahl();
    const int32_t N = daten.Datensaetze();
    const bool zyklisch = daten.DatenZyklisch;
    const qsizetype werteEnde = kOffWerte + 8 * Werte(daten);

    QByteArray kopf(kOffWerte, '\0');
    char* h = kopf.data();
    const char* typ = lid ? kTypTextLid : kTypText;
    const auto typLaenge = uint16_t(std::strlen(typ));
    Schreibe<uint16_t>(h + kOffTypLaenge, typLaenge);
    std::memcpy(h + kOffTypText, typ, typLaenge);
    Schreibe<int32_t>(h + kOffVersion, kVersion);
    Schreibe<int32_t>(h + kOffKommentarPos, int32_t(werteEnde + 1));
    Schreibe<int32_t>(h + kOffKommentarLaenge, int32_t(kommentar.size()));
    Schreibe<int32_t>(h + kOffGeraetekanalzahl, int32_t(geraet.kanaele.size()));
    Schreibe<int32_t>(h + kOffIDNummer, geraet.IDNummer);
    for (std::size_t c = 0; c < geraet.kanaele.size(); ++c) {
        const Geraetekanal& kanal = geraet.kanaele[c];
        char* p = h + kOffGeraetekanaele + kGeraetekanalGroesse * qsizetype(c);
        Schreibe<int32_t>(p, kanal.einheitCode);
        Schreibe<int32_t>(p + 4, kanal.messartCode);
        Schreibe<int32_t>(p + 8, kanal.nachkommastellen);
        Schreibe<double>(p + 12, kanal.min);
        Schreibe<double>(p + 20, kanal.max);
    }
    Schreibe<int16_t>(h + kOffDatenkanalzahl, int16_t(K));
    Schreibe<int32_t>(h + kOffDatensaetze, N);
    Schreibe<int16_t>(h + kOffZyklisch, zyklisch ? int16_t(-1) : int16_t(0));
    Schreibe<int32_t>(h + kOffZykluszeit, daten.DatenZykluszeit);
    for (int k = 0; k < K; ++k) {
        char* p = h + kOffDatenkanaele + kDatenkanalGroesse * k;
        // After a cyclic read-out the descriptions stop before the L-Id
        // channel; it is written as code 0 with a blank caption.
        Schreibe<int32_t>(p,
                          std::size_t(k) < daten.DatenEinheitCode.size() ? daten.DatenEinheitCode[std::size_t(k)] : 0);
        TextFeld(p + 4, k < daten.DatenMessart.size() ? QStringView(daten.DatenMessart[k]) : QStringView(),
                 kBeschriftung);
    }
    Schreibe<double>(h + kOffStart, daten.LoggerdatenStart);
    if (!senke(QByteArrayView(kopf)))
        return false;

    // Values: channel-major in memory, record-major in the file.
    const qsizetype proDatensatz = K + (zyklisch ? 0 : 1);
    const int32_t block = Blockgroesse(8 * proDatensatz);
    QByteArray puffer(8 * proDatensatz * std::min(block, N), Qt::Uninitialized);
    // The columns of a record in file order: the time first when not cyclic.
    const double* spalten[kMaxDatenkanaele + 1];
    int S = 0;
    if (!zyklisch)
        spalten[S++] = daten.Zeiten().data();
    for (int k = 0; k < K; ++k)
        spalten[S++] = daten.Kanal(k + 1);
    if (fortschritt)
        fortschritt(0);
    for (int32_t erster = 0; erster < N; erster += block) {
        const int32_t anzahl = std::min(block, N - erster);
        wertkerne::Verschraenken(reinterpret_cast<unsigned char*>(puffer.data()), spalten, S, erster, anzahl);
        if (!senke(QByteArrayView(puffer.constData(), 8 * proDatensatz * anzahl)))
            return false;
        if (fortschritt)
            fortschritt(int(qint64(erster + anzahl) * 100 / N));
    }

    QByteArray rest = kommentar;
    if (lid) {
        const int16_t Z = daten.LoggerLIDZahl;
        const int16_t L2 = daten.LoggerLIDLaenge;
        const qsizetype anfang = rest.size();
        rest.resize(anfang + kLidKopf + qsizetype(Z) * L2);
        char* p = rest.data() + anfang;
        Schreibe<int16_t>(p, Z);
        Schreibe<int16_t>(p + 2, L2);
        std::memset(p + 4, 0, 6);
        p += kLidKopf;
        for (int j = 0; j < Z; ++j, p += L2)
            TextFeld(p, j < daten.LIDTexte.size() ? QStringView(daten.LIDTexte[j]) : QStringView(), L2);
    }
    return rest.isEmpty() || senke(QByteArrayView(rest));
}

} // namespace

Schreibergebnis Pruefen(const Geraetebeschreibung& geraet, const Messdaten& daten, const QString& kommentar)
{
    const auto grenze = [](const QString& text) { return Schreibergebnis{kFehlerGrenze, text}; };
    if (geraet.kanaele.size() > std::size_t(kMaxGeraetekanaele))
        return grenze(LadeText(1001).arg(geraet.kanaele.size()).arg(kMaxGeraetekanaele));
    const int K = daten.DatenKanalzahl();
    if (K < 1)
        return grenze(LadeText(1002));
    if (K > kMaxDatenkanaele)
        return grenze(LadeText(1003).arg(K).arg(kMaxDatenkanaele));
    if (daten.Datensaetze() < 1)
        return grenze(LadeText(1004));
    // The comment position is an int32 behind the values.
    if (kOffWerte + 8 * Werte(daten) >= std::numeric_limits<int32_t>::max())
        return grenze(LadeText(1005).arg(daten.Datensaetze()).arg(K));
    if (daten.ZusLoggerKanaele != 0 && (daten.LoggerLIDZahl < 0 || daten.LoggerLIDLaenge < 0))
        return grenze(LadeText(1006).arg(daten.LoggerLIDZahl).arg(daten.LoggerLIDLaenge));
    // A '?' in place of a character would be lost for good.
    const QString zeichen = ZeichenPruefen(daten.DatenMessart.join(QString()) + daten.LIDTexte.join(QString())
                                           + kommentar);
    if (!zeichen.isEmpty())
        return {kFehlerZeichen, zeichen};
    return {};
}

QByteArray Kodieren(const Geraetebeschreibung& geraet, const Messdaten& daten, const QString& kommentar)
{
    if (Pruefen(geraet, daten, kommentar).nummer != 0)
        return {};
    const QByteArray text = ZuAchtBit(kommentar);
    QByteArray datei;
    datei.reserve(kOffWerte + 8 * Werte(daten) + text.size()
                  + (daten.ZusLoggerKanaele ? kLidKopf + qsizetype(daten.LoggerLIDZahl) * daten.LoggerLIDLaenge : 0));
    Ausgeben(geraet, daten, text,
             [&](QByteArrayView teil) {
                 datei.append(teil);
                 return true;
             },
             {});
    return datei;
}

Schreibergebnis Schreiben(const QString& pfad, const Geraetebeschreibung& geraet, const Messdaten& daten,
                          const QString& kommentar, const Fortschritt& fortschritt)
{
    if (Schreibergebnis pruefung = Pruefen(geraet, daten, kommentar); pruefung.nummer != 0)
        return pruefung;
    const QByteArray text = ZuAchtBit(kommentar);
    if (text.size() > std::numeric_limits<int32_t>::max())
        return {kFehlerGrenze, LadeText(1007)};

    const QFileInfo ziel(pfad);
    if (!ziel.absoluteDir().exists())
        return {kFehlerPfad, LadeText(1008).arg(QDir::toNativeSeparators(ziel.absolutePath()))};

    // The old file is replaced only once the new one is complete on disk.
    Zieldatei datei(pfad);
    if (!datei.Oeffnen()
        || !Ausgeben(
            geraet, daten, text, [&datei](QByteArrayView teil) { return datei.Schreiben(teil); }, fortschritt)
        || !datei.Abschliessen())
        return {kFehlerZugriff, Schreibfehler(pfad, datei.Fehler())};
    return {};
}

namespace {

// Where the reader gets its bytes: a file already in memory, or an open file
// read piece by piece, so that reading never holds the values twice.
class Quelle {
public:
    virtual ~Quelle() = default;
    virtual qsizetype Groesse() const = 0;
    // Bytes [von, von + laenge), which the caller has checked to lie inside;
    // valid until the next call. Nothing when the bytes cannot be read.
    virtual std::optional<QByteArrayView> Bereich(qsizetype von, qsizetype laenge) = 0;
    virtual Leseergebnis Fehler() const = 0;
};

class Speicherquelle final : public Quelle {
public:
    explicit Speicherquelle(QByteArrayView bytes) : m_bytes(bytes) {}
    qsizetype Groesse() const override { return m_bytes.size(); }
    std::optional<QByteArrayView> Bereich(qsizetype von, qsizetype laenge) override
    {
        return m_bytes.sliced(von, laenge);
    }
    Leseergebnis Fehler() const override { return {}; }

private:
    QByteArrayView m_bytes;
};

class Dateiquelle final : public Quelle {
public:
    explicit Dateiquelle(QFile& datei) : m_datei(datei), m_groesse(datei.size()) {}
    qsizetype Groesse() const override { return m_groesse; }
    std::optional<QByteArrayView> Bereich(qsizetype von, qsizetype laenge) override
    {
        m_puffer.resize(laenge);
        if (!m_datei.seek(von) || m_datei.read(m_puffer.data(), laenge) != laenge)
            return std::nullopt;
        return QByteArrayView(m_puffer);
    }
    Leseergebnis Fehler() const override
    {
        // A short read means the file shrank while it was read.
        return Beschaedigt(
            kFehlerZugriff,
            LadeText(1010).arg(QDir::toNativeSeparators(m_datei.fileName()),
                               m_datei.error() == QFileDevice::NoError ? LadeText(1011) : m_datei.errorString()));
    }

private:
    QFile& m_datei;
    qsizetype m_groesse;
    QByteArray m_puffer;
};

// The layout of a file as its header claims it, every part checked against
// the file's size before anything is made from it.
struct Aufbau {
    qsizetype groesse = 0;
    bool lid = false; // the type text of a logger with L-Ids
    int32_t version = 0;
    int32_t n = 0; // instrument channels
    int16_t K = 0; // data channels
    int32_t N = 0; // records
    bool zyklisch = false;
    qsizetype proDatensatz = 0; // values per record
    qsizetype werteEnde = 0;
    qsizetype kommentarStart = 0, kommentarEnde = 0, kommentarGelesen = 0;
    bool lidBlock = false; // the L-Id block is there behind the comment
    int16_t lidZahl = 0, lidLaenge = 0;
};

// Each step gives the result that ends the reading, or nothing to go on.
using Abbruch = std::optional<Leseergebnis>;

Abbruch TypUndVersionPruefen(const QByteArray& kopf, Aufbau& a)
{
    const char* b = kopf.constData();
    const uint16_t typLaenge = Lies<uint16_t>(b + kOffTypLaenge);
    const QByteArrayView typ = kopf.size() >= kOffTypText + typLaenge ? QByteArrayView(b + kOffTypText, typLaenge)
                                                                      : QByteArrayView();
    a.lid = typ == QByteArrayView(kTypTextLid);
    if (!a.lid && typ != QByteArrayView(kTypText))
        return Unbekannt(LadeText(1013));
    if (a.groesse < kOffVersion + 4)
        return Beschaedigt(kFehlerDateiende, LadeText(1014).arg(a.groesse));
    a.version = Lies<int32_t>(b + kOffVersion);
    if (a.version < 1 || a.version > kVersion)
        return Unbekannt(LadeText(1015).arg(a.version).arg(kVersion));
    return std::nullopt;
}

Abbruch MengenPruefen(const char* b, Aufbau& a)
{
    if (a.groesse < kOffWerte)
        return Beschaedigt(kFehlerDateiende, LadeText(1016).arg(a.groesse).arg(kOffWerte));
    a.n = Lies<int32_t>(b + kOffGeraetekanalzahl);
    if (a.n < 0 || a.n > kMaxGeraetekanaele)
        return Beschaedigt(kFehlerGrenze, LadeText(1017).arg(a.n).arg(kMaxGeraetekanaele));
    a.K = Lies<int16_t>(b + kOffDatenkanalzahl);
    if (a.K < 1 || a.K > kMaxDatenkanaele)
        return Beschaedigt(kFehlerGrenze, LadeText(1018).arg(a.K).arg(kMaxDatenkanaele));
    a.N = Lies<int32_t>(b + kOffDatensaetze);
    if (a.N < 1)
        return Beschaedigt(kFehlerGrenze, LadeText(1019).arg(a.N));
    a.zyklisch = Lies<int16_t>(b + kOffZyklisch) != 0;
    a.proDatensatz = a.K + (a.zyklisch ? 0 : 1);
    a.werteEnde = kOffWerte + 8 * a.proDatensatz * qsizetype(a.N);
    if (a.werteEnde > a.groesse)
        return Beschaedigt(kFehlerDateiende, LadeText(1020).arg(a.groesse).arg(a.N).arg(a.K).arg(a.werteEnde));
    return std::nullopt;
}

Abbruch KommentarPruefen(const char* b, Aufbau& a)
{
    const qsizetype kommentarPos = Lies<int32_t>(b + kOffKommentarPos);
    const qsizetype kommentarLaenge = Lies<int32_t>(b + kOffKommentarLaenge);
    if (kommentarLaenge < 0)
        return Beschaedigt(kFehlerGrenze, LadeText(1021).arg(kommentarLaenge));
    // The comment follows the values; a position inside them is damage.
    a.kommentarStart = kommentarPos - 1;
    if (a.kommentarStart < a.werteEnde)
        return Beschaedigt(kFehlerGrenze, LadeText(1022).arg(kommentarPos).arg(a.werteEnde));
    if (a.kommentarStart > a.groesse)
        return Beschaedigt(kFehlerDateiende, LadeText(1023).arg(a.groesse).arg(a.kommentarStart));
    a.kommentarEnde = a.kommentarStart + kommentarLaenge;
    // The comment is read up to the end of the file: a file cut short inside
    // it keeps its values and what it holds of the comment, and has no room
    // left for L-Id texts.
    a.kommentarGelesen = std::clamp<qsizetype>(std::min(a.groesse, a.kommentarEnde) - a.kommentarStart, 0,
                                               kMaxKommentar);
    a.lidBlock = a.lid && a.kommentarEnde <= a.groesse;
    return std::nullopt;
}

// The L-Id block lies behind the whole stored comment, also when the
// comment text ends early at a byte 4 or 0.
Abbruch LidKopfPruefen(Quelle& quelle, Aufbau& a)
{
    if (!a.lidBlock)
        return std::nullopt;
    if (a.kommentarEnde + kLidKopf > a.groesse)
        return Beschaedigt(kFehlerDateiende,
                           LadeText(1024).arg(a.groesse).arg(a.kommentarEnde).arg(a.kommentarEnde + kLidKopf));
    const auto lidKopf = quelle.Bereich(a.kommentarEnde, 4);
    if (!lidKopf)
        return quelle.Fehler();
    a.lidZahl = Lies<int16_t>(lidKopf->data());
    a.lidLaenge = Lies<int16_t>(lidKopf->data() + 2);
    if (a.lidZahl < 0 || a.lidLaenge < 0)
        return Beschaedigt(kFehlerGrenze, LadeText(1025).arg(a.lidZahl).arg(a.lidLaenge));
    const qsizetype lidEnde = a.kommentarEnde + kLidKopf + qsizetype(a.lidZahl) * a.lidLaenge;
    if (lidEnde > a.groesse)
        return Beschaedigt(kFehlerDateiende,
                           LadeText(1026).arg(a.groesse).arg(a.lidZahl).arg(a.lidLaenge).arg(lidEnde));
    return std::nullopt;
}

// Instrument channels, data channels and start from the checked header.
void KopfUebernehmen(const char* b, const Aufbau& a, Inhalt& inhalt)
{
    inhalt.version = a.version;
    inhalt.geraet.IDNummer = Lies<int32_t>(b + kOffIDNummer);
    inhalt.geraet.kanaele.resize(std::size_t(a.n));
    for (int c = 0; c < a.n; ++c) {
        const char* p = b + kOffGeraetekanaele + kGeraetekanalGroesse * c;
        Geraetekanal& kanal = inhalt.geraet.kanaele[std::size_t(c)];
        kanal.einheitCode = Lies<int32_t>(p);
        kanal.messartCode = Lies<int32_t>(p + 4);
        kanal.nachkommastellen = Lies<int32_t>(p + 8);
        kanal.min = Lies<double>(p + 12);
        kanal.max = Lies<double>(p + 20);
    }

    Messdaten& daten = inhalt.daten;
    // Every time and value is written below. DatenMessartCode stays 0: files do not keep it.
    daten.AnlegenUngefuellt(a.K, a.N);
    daten.DatenZyklisch = a.zyklisch;
    daten.DatenZykluszeit = Lies<int32_t>(b + kOffZykluszeit);
    for (int k = 0; k < a.K; ++k) {
        const char* p = b + kOffDatenkanaele + kDatenkanalGroesse * k;
        const int32_t code = Lies<int32_t>(p);
        daten.DatenEinheitCode[std::size_t(k)] = code;
        daten.DatenEinheit[k] = Einheit(code);
        daten.DatenMessart[k] = Beschriftung(p + 4);
    }
    daten.LoggerdatenStart = Lies<double>(b + kOffStart);
}

// Times and values, read in blocks straight into the data set.
Abbruch WerteLesen(Quelle& quelle, const Aufbau& a, Inhalt& inhalt, const Fortschritt& fortschritt)
{
    Messdaten& daten = inhalt.daten;
    const int16_t K = a.K;
    const int32_t N = a.N;
    double* kanal[kMaxDatenkanaele];
    // Version 1 kept sensor error codes as raw values at or above the
    // channel's display maximum; channels without an instrument channel
    // have no maximum and are never converted.
    double v1Grenze[kMaxDatenkanaele];
    for (int k = 0; k < K; ++k) {
        kanal[k] = daten.Kanal(k + 1);
        v1Grenze[k] = a.version == 1 && k < a.n ? std::max(inhalt.geraet.kanaele[std::size_t(k)].max, kV1FehlerAb)
                                                : std::numeric_limits<double>::infinity();
    }
    double* zeiten = daten.Zeiten().data();
    const double startSekunden = daten.LoggerdatenStart * kSekundenProTag;
    const double intervall = daten.DatenZykluszeit;
    const qsizetype proDatensatz = a.proDatensatz;
    const int32_t block = Blockgroesse(8 * proDatensatz);
    if (fortschritt)
        fortschritt(0);
    for (int32_t erster = 0; erster < N; erster += block) {
        const int32_t letzter = erster + std::min(block, N - erster);
        const auto werte = quelle.Bereich(kOffWerte + 8 * proDatensatz * erster, 8 * proDatensatz * (letzter - erster));
        if (!werte)
            return quelle.Fehler();
        const auto* p = reinterpret_cast<const unsigned char*>(werte->data());
        if (a.zyklisch) {
            for (int32_t i = erster; i < letzter; ++i)
                zeiten[i] = (startSekunden + double(i) * intervall) / kSekundenProTag;
        } else {
            for (int32_t i = erster; i < letzter; ++i)
                zeiten[i] = Lies<double>(reinterpret_cast<const char*>(p) + 8 * proDatensatz * (i - erster));
            p += 8;
        }
        for (int k = 0; k < K; ++k)
            wertkerne::KanalAusDatensaetzen(kanal[k] + erster, p + 8 * k, letzter - erster, proDatensatz, v1Grenze[k]);
        if (fortschritt)
            fortschritt(int(qint64(letzter) * 100 / N));
    }
    daten.LoggerdatenStopp = zeiten[N - 1];
    // Tables, copies and reports of the loaded data show each channel with its own decimals.
    BerechneDezimalFormate(daten);
    return std::nullopt;
}

Abbruch KommentarUndLidsLesen(Quelle& quelle, const Aufbau& a, Inhalt& inhalt)
{
    Messdaten& daten = inhalt.daten;
    const auto gespeichert = quelle.Bereich(a.kommentarStart, a.kommentarGelesen);
    if (!gespeichert)
        return quelle.Fehler();
    QByteArrayView kommentar = *gespeichert;
    for (qsizetype i = 0; i < kommentar.size(); ++i) {
        if (kommentar[i] == '\0' || kommentar[i] == '\4') {
            kommentar = kommentar.first(i);
            break;
        }
    }
    inhalt.kommentar = AusAchtBit(kommentar);
    daten.Kommentar = inhalt.kommentar;

    if (a.lid)
        daten.ZusLoggerKanaele = 1;
    if (a.lidBlock) {
        const auto texte = quelle.Bereich(a.kommentarEnde + kLidKopf, qsizetype(a.lidZahl) * a.lidLaenge);
        if (!texte)
            return quelle.Fehler();
        daten.LoggerLIDZahl = a.lidZahl;
        daten.LoggerLIDLaenge = a.lidLaenge;
        daten.LIDTexte.reserve(a.lidZahl);
        for (int j = 0; j < a.lidZahl; ++j)
            daten.LIDTexte.append(AusAchtBit(texte->sliced(qsizetype(j) * a.lidLaenge, a.lidLaenge)));
    }
    return std::nullopt;
}

// Checks everything the header claims before it makes anything, then reads
// header, values, comment and L-Ids in the order the file holds them.
Leseergebnis Dekodieren(Quelle& quelle, const Fortschritt& fortschritt)
{
    Aufbau a;
    a.groesse = quelle.Groesse();
    if (a.groesse < kOffTypText)
        return Unbekannt(LadeText(1012).arg(a.groesse));
    const auto anfang = quelle.Bereich(0, std::min(a.groesse, kOffWerte));
    if (!anfang)
        return quelle.Fehler();
    // Kept while the values are read through the same source.
    const QByteArray kopf = anfang->toByteArray();
    const char* b = kopf.constData();
    if (Abbruch f = TypUndVersionPruefen(kopf, a))
        return std::move(*f);
    if (Abbruch f = MengenPruefen(b, a))
        return std::move(*f);
    if (Abbruch f = KommentarPruefen(b, a))
        return std::move(*f);
    if (Abbruch f = LidKopfPruefen(quelle, a))
        return std::move(*f);

    Leseergebnis ergebnis;
    KopfUebernehmen(b, a, ergebnis.inhalt);
    if (Abbruch f = WerteLesen(quelle, a, ergebnis.inhalt, fortschritt))
        return std::move(*f);
    if (Abbruch f = KommentarUndLidsLesen(quelle, a, ergebnis.inhalt))
        return std::move(*f);
    return ergebnis;
}

} // namespace

Leseergebnis LesenAusBytes(QByteArrayView datei, const Fortschritt& fortschritt)
{
    Speicherquelle quelle(datei);
    return Dekodieren(quelle, fortschritt);
}

Leseergebnis Lesen(const QString& pfad, const Fortschritt& fortschritt)
{
    QFile datei(pfad);
    if (!datei.exists())
        return Beschaedigt(kFehlerNichtGefunden, LadeText(1027).arg(QDir::toNativeSeparators(pfad)));
    if (!datei.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Beschaedigt(kFehlerZugriff, LadeText(1028).arg(QDir::toNativeSeparators(pfad), datei.errorString()));
    // Read in pieces of about 1 MB straight into the data set: a mapped or
    // wholly read file would hold every value twice.
    Dateiquelle quelle(datei);
    return Dekodieren(quelle, fortschritt);
}

} // namespace kovra::bmd
