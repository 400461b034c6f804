/*
 * Builds and parses the bus's request and answer frames: a little-endian header, a value part, and
 * a CRC-16 over every byte before it. Kodieren writes the header and then SchreibeWerte, which
 * uses BesteSkalierung to choose the shortest encoding for a number buffer. Dekodieren hands
 * RahmenDekodieren the frame kind's start byte, header length and header reader. LeseWerte tells
 * how many bytes are still needed, so a caller can feed bytes in as they arrive. Scananfrage and
 * Scanausgang build the enumeration request and turn a scan's outcome into a return code.
 */
#include "bus/quorlink/Rahmen.h"

#include "bus/quorlink/Codes.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace kovra::quorlink::rahmen {
namespace {

// The index into this table is the decimals count that travels in the decimals byte; LeseWerte
// treats a decimals byte of 5 or more as damage.
constexpr std::array<double, 5> kSkalen = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// --- little-endian helpers -------------------------------------------------

void Schreibe16(QByteArray& z, uint16_t v)
{
    z.append(char(v & 0xFF));
    z.append(char(v >> 8));
}

void Schreibe32(QByteArray& z, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        z.append(char((v >> (8 * i)) & 0xFF));
}

void SchreibeDouble(QByteArray& z, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i)
        z.append(char((bits >> (8 * i)) & 0xFF));
}

uint16_t Lese16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t Lese32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

double LeseDouble(const uint8_t* p)
{
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = (bits << 8) | p[i];
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

// --- value encoding ----------------------------------------------------------

struct Skalierung {
    Kodierung kodierung = K_Double;
    int dezimalen = 0;
    qsizetype groesse = 0;
};

// Whether v travels exactly as a scaled integer of the given width.
bool Passt(double v, double skala, int64_t grenze, int64_t& q)
{
    // -0.0 would come back as +0.0: it travels as an exception, bit for bit.
    if (!std::isfinite(v) || (v == 0.0 && std::signbit(v)))
        return false;
    const double s = v * skala;
    // The limit is the positive maximum, so the range is symmetric and -32768 is refused for 16
    // bits. The negated comparison also refuses NaN. Example: v = 1.25 with scale 100 gives s =
    // 125, q = 125, and 125 / 100 == 1.25, so it fits.
    if (!(std::fabs(s) <= double(grenze)))
        return false;
    q = std::llround(s);
    // The round trip must give v back bit-exactly; 0.123 with scale 100 fails here and becomes an
    // exception.
    return double(q) / skala == v;
}

Skalierung BesteSkalierung(const std::vector<double>& zahlen)
{
    const qsizetype n = qsizetype(zahlen.size());
    // Doubles are the fallback. The three bytes for encoding and count are common to every choice
    // and are left out of all sizes.
    Skalierung beste{K_Double, 0, 8 * n};
    for (const auto& [kodierung, breite, grenze] :
         {std::tuple{K_Int16, 2, int64_t(std::numeric_limits<int16_t>::max())},
          std::tuple{K_Int32, 4, int64_t(std::numeric_limits<int32_t>::max())}}) {
        for (int d = 0; d < int(kSkalen.size()); ++d) {
            qsizetype ausnahmen = 0;
            int64_t q;
            for (const double v : zahlen) {
                if (!Passt(v, kSkalen[d], grenze, q))
                    ++ausnahmen;
            }
            // Decimals byte, the integers, a 2-byte exception count, and 10 bytes per exception
            // (2-byte index plus 8-byte double). Example: ten values with one decimal that all fit
            // in 16 bits cost 1 + 20 + 2 = 23 bytes against 80 for doubles.
            const qsizetype groesse = 1 + breite * n + 2 + 10 * ausnahmen;
            // Strict less-than keeps the earlier candidate on a tie: doubles over integers, 16
            // over 32 bits, fewer decimals over more.
            if (groesse < beste.groesse)
                beste = {kodierung, d, groesse};
        }
    }
    return beste;
}

void SchreibeWerte(QByteArray& z, const Werte& werte)
{
    if (werte.alsBytes) {
        z.append(char(K_Bytes));
        Schreibe16(z, uint16_t(werte.bytes.size()));
        z.append(werte.bytes);
        return;
    }
    const std::vector<double>& zahlen = werte.zahlen;
    if (zahlen.empty()) {
        z.append(char(K_Leer));
        Schreibe16(z, 0);
        return;
    }
    const Skalierung s = BesteSkalierung(zahlen);
    z.append(char(s.kodierung));
    Schreibe16(z, uint16_t(zahlen.size()));
    if (s.kodierung == K_Double) {
        for (const double v : zahlen)
            SchreibeDouble(z, v);
        return;
    }
    // The decimals byte sits between the count and the integers, as LeseWerte expects.
    z.append(char(s.dezimalen));
    const double skala = kSkalen[s.dezimalen];
    const bool breit = s.kodierung == K_Int32;
    const int64_t grenze = breit ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int16_t>::max();
    std::vector<uint16_t> ausnahmen;
    for (std::size_t i = 0; i < zahlen.size(); ++i) {
        int64_t q = 0;
        if (!Passt(zahlen[i], skala, grenze, q)) {
            ausnahmen.push_back(uint16_t(i));
            // A zero placeholder keeps every value at its own position; the decoder overwrites it
            // with the exception's double.
            q = 0;
        }
        if (breit)
            Schreibe32(z, uint32_t(int32_t(q)));
        else
            Schreibe16(z, uint16_t(int16_t(q)));
    }
    // The exception list follows the integers, and its indices rise because the loop runs in
    // order.
    Schreibe16(z, uint16_t(ausnahmen.size()));
    for (const uint16_t i : ausnahmen) {
        Schreibe16(z, i);
        SchreibeDouble(z, zahlen[i]);
    }
}

// Reads the value part that starts at `p` (encoding byte). Returns the
// length of the value part, 0 when more bytes are needed (`benoetigt` then
// says how long the part is as far as the bytes so far tell), -1 when damaged.
qsizetype LeseWerte(const uint8_t* p, qsizetype verfuegbar, Werte& werte, qsizetype& benoetigt)
{
    // Encoding byte and 2-byte count come first; until they are in, only those three bytes can be
    // asked for.
    benoetigt = 3;
    if (verfuegbar < 3)
        return 0;
    const uint8_t kodierung = p[0];
    const qsizetype n = Lese16(p + 1);
    // A count above kMaxWerte is taken as damage rather than a request for more bytes, so a
    // garbled count cannot make the caller wait for a huge frame.
    if (n > kMaxWerte)
        return -1;
    qsizetype pos = 3;
    werte = {};
    switch (kodierung) {
    // An empty part must announce zero values; any other count is damage.
    case K_Leer: return n == 0 ? pos : -1;
    case K_Bytes:
        benoetigt = pos + n;
        if (verfuegbar < benoetigt)
            return 0;
        werte.alsBytes = true;
        werte.bytes = QByteArray(reinterpret_cast<const char*>(p + pos), n);
        return pos + n;
    case K_Double:
        benoetigt = pos + 8 * n;
        if (verfuegbar < benoetigt)
            return 0;
        werte.zahlen.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            werte.zahlen[i] = LeseDouble(p + pos + 8 * i);
        return pos + 8 * n;
    case K_Int16:
    case K_Int32: {
        const qsizetype breite = kodierung == K_Int32 ? 4 : 2;
        // At first this is the length without exceptions, since their count is not yet readable.
        // Once it is read, it grows by 10 bytes per exception.
        benoetigt = pos + 1 + breite * n + 2;
        if (verfuegbar < benoetigt)
            return 0;
        const int d = p[pos];
        if (d >= int(kSkalen.size()))
            return -1;
        ++pos;
        werte.zahlen.resize(n);
        for (qsizetype i = 0; i < n; ++i) {
            const uint8_t* q = p + pos + breite * i;
            const int64_t ganz = breite == 4 ? int64_t(int32_t(Lese32(q))) : int64_t(int16_t(Lese16(q)));
            werte.zahlen[i] = double(ganz) / kSkalen[d];
        }
        pos += breite * n;
        const qsizetype m = Lese16(p + pos);
        pos += 2;
        // More exceptions than values cannot come from SchreibeWerte, so this marks the part as
        // damaged.
        if (m > n)
            return -1;
        benoetigt = pos + 10 * m;
        if (verfuegbar < benoetigt)
            return 0;
        for (qsizetype k = 0; k < m; ++k) {
            const qsizetype i = Lese16(p + pos);
            // An index beyond the buffer is damage; a repeated index just lets the later double
            // win.
            if (i >= n)
                return -1;
            werte.zahlen[i] = LeseDouble(p + pos + 2);
            pos += 10;
        }
        return pos;
    }
    default: return -1;
    }
}

template <typename Rahmen>
Lage RahmenDekodieren(QByteArrayView daten, Rahmen& rahmen, qsizetype& laenge, uint8_t start, qsizetype kopf,
                      void (*kopfLesen)(const uint8_t*, Rahmen&))
{
    // Until the header is in, the shortest frame (an empty value buffer) is
    // all that can be known: asking for more would wait for bytes that a
    // short answer never sends.
    laenge = kopf + kCrcLaenge;
    if (daten.isEmpty())
        return Lage::BrauchtMehr;
    const auto* p = reinterpret_cast<const uint8_t*>(daten.data());
    // A wrong first byte makes the whole buffer fail at once; callers that search a byte stream
    // (the scan) move on one byte and try again.
    if (p[0] != start)
        return Lage::Gestoert;
    if (daten.size() < kopf)
        return Lage::BrauchtMehr;
    kopfLesen(p, rahmen);
    qsizetype benoetigt = 0;
    const qsizetype werteLaenge = LeseWerte(p + kopf - 3, daten.size() - (kopf - 3), rahmen.werte, benoetigt);
    if (werteLaenge < 0)
        return Lage::Gestoert;
    if (werteLaenge == 0) {
        // The value part's known length plus header and CRC, so the caller can wait for exactly
        // that many bytes.
        laenge = kopf - 3 + benoetigt + kCrcLaenge;
        return Lage::BrauchtMehr;
    }
    const qsizetype ende = kopf - 3 + werteLaenge;
    laenge = ende + kCrcLaenge;
    if (daten.size() < laenge)
        return Lage::BrauchtMehr;
    // The CRC covers the start byte through the end of the value part and is stored little-endian
    // right after it.
    if (Crc16(daten.first(ende)) != Lese16(p + ende))
        return Lage::Gestoert;
    return Lage::Vollstaendig;
}

void AnfrageKopf(const uint8_t* p, Anfrage& a)
{
    a.adresse = Lese16(p + 1);
    a.funktion = int16_t(Lese16(p + 3));
    a.param = int16_t(Lese16(p + 5));
    a.r = Lese32(p + 7);
    // Byte 11 is the line setting; the value part begins at byte 12.
    a.leitung = p[11];
}

void AntwortKopf(const uint8_t* p, Antwort& a)
{
    a.adresse = Lese16(p + 1);
    a.funktion = int16_t(Lese16(p + 3));
    a.rueckgabe = int16_t(Lese16(p + 5));
    a.param = int16_t(Lese16(p + 7));
    // The answer carries a return code where the request has its line byte, so its value part
    // begins one byte later, at 13.
    a.r = Lese32(p + 9);
}

void CrcAnhaengen(QByteArray& z)
{
    Schreibe16(z, Crc16(z));
}

} // namespace

uint16_t Crc16(QByteArrayView daten)
{
    // CRC-16/CCITT-FALSE: polynomial 0x1021, start 0xFFFF, no reflection.
    static const auto tabelle = [] {
        std::array<uint16_t, 256> t{};
        for (int i = 0; i < 256; ++i) {
            uint16_t c = uint16_t(i << 8);
            for (int k = 0; k < 8; ++k)
                c = (c & 0x8000) ? uint16_t((c << 1) ^ 0x1021) : uint16_t(c << 1);
            t[i] = c;
        }
        return t;
    }();
    uint16_t crc = 0xFFFF;
    for (const char c : daten)
        crc = uint16_t((crc << 8) ^ tabelle[((crc >> 8) ^ uint8_t(c)) & 0xFF]);
    return crc;
}

bool CrcStimmt(QByteArrayView rahmen)
{
    // At least one byte besides the CRC is required, so a two-byte buffer never passes.
    if (rahmen.size() < kCrcLaenge + 1)
        return false;
    const auto* p = reinterpret_cast<const uint8_t*>(rahmen.data());
    return Crc16(rahmen.first(rahmen.size() - kCrcLaenge)) == Lese16(p + rahmen.size() - kCrcLaenge);
}

QByteArray Kodieren(const Anfrage& a)
{
    QByteArray z;
    // The capacity is only an estimate; the doubles-sized guess covers the compact encodings too.
    z.reserve(kAnfrageKopf + 8 * qsizetype(a.werte.zahlen.size()) + a.werte.bytes.size() + 16);
    z.append(char(kAnfrageStart));
    Schreibe16(z, a.adresse);
    Schreibe16(z, uint16_t(a.funktion));
    Schreibe16(z, uint16_t(a.param));
    Schreibe32(z, a.r);
    z.append(char(a.leitung));
    SchreibeWerte(z, a.werte);
    CrcAnhaengen(z);
    return z;
}

QByteArray Kodieren(const Antwort& a)
{
    QByteArray z;
    z.reserve(kAntwortKopf + 8 * qsizetype(a.werte.zahlen.size()) + a.werte.bytes.size() + 16);
    z.append(char(kAntwortStart));
    Schreibe16(z, a.adresse);
    Schreibe16(z, uint16_t(a.funktion));
    Schreibe16(z, uint16_t(a.rueckgabe));
    Schreibe16(z, uint16_t(a.param));
    Schreibe32(z, a.r);
    SchreibeWerte(z, a.werte);
    CrcAnhaengen(z);
    return z;
}

Lage Dekodieren(QByteArrayView daten, Anfrage& anfrage, qsizetype& laenge)
{
    return RahmenDekodieren<Anfrage>(daten, anfrage, laenge, kAnfrageStart, kAnfrageKopf, AnfrageKopf);
}

Lage Dekodieren(QByteArrayView daten, Antwort& antwort, qsizetype& laenge)
{
    return RahmenDekodieren<Antwort>(daten, antwort, laenge, kAntwortStart, kAntwortKopf, AntwortKopf);
}

Kodierung GewaehlteKodierung(const std::vector<double>& zahlen)
{
    // Returns exactly the choice SchreibeWerte makes, including K_Leer for an empty buffer.
    return zahlen.empty() ? K_Leer : BesteSkalierung(zahlen).kodierung;
}

Anfrage Scananfrage(uint8_t leitung)
{
    Anfrage anfrage;
    anfrage.adresse = 0;
    anfrage.funktion = kFunktionAufzaehlen;
    anfrage.param = int16_t(kScanSchlitze);
    anfrage.r = uint32_t(kScanErsteAdresse);
    anfrage.leitung = leitung;
    return anfrage;
}

int16_t Scanausgang(std::size_t geraete, int16_t leitungsfehler, bool stoerung)
{
    // Any device found wins over line errors and noise. Example: zero devices with a line error
    // give that error; three devices with noise give 3.
    if (geraete == 0 && leitungsfehler != R_Erfolg)
        return leitungsfehler;
    if (geraete == 0 && stoerung)
        return R_AntwortGestoert;
    return int16_t(geraete);
}

} // namespace kovra::quorlink::rahmen
