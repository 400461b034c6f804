// libFuzzer target for the frame decoder, requests and answers alike. Built
// with KOVRA_RAHMEN_SAAT it is instead the seed writer: a few valid frames of
// both kinds and every value encoding.
//
// Besides "no crash, no overflow" it checks that a frame says its own length
// truthfully, that whatever is decoded encodes and decodes to the same, and
// that an answer the library takes fits its request: no more values than the
// function carries, every number finite, no longer than the transport waits for.

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Funktionstabelle.h"
#include "bus/quorlink/Rahmen.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

using namespace kovra::quorlink::rahmen;

#ifndef KOVRA_RAHMEN_SAAT

namespace {

bool GleicheWerte(const Werte& a, const Werte& b)
{
    if (a.bytes != b.bytes || a.zahlen.size() != b.zahlen.size())
        return false;
    for (std::size_t i = 0; i < a.zahlen.size(); ++i) {
        const double x = a.zahlen[i], y = b.zahlen[i];
        if (!(x == y || (std::isnan(x) && std::isnan(y))))
            return false;
    }
    return true;
}

bool Gleich(const Anfrage& a, const Anfrage& b)
{
    return a.adresse == b.adresse && a.funktion == b.funktion && a.param == b.param && a.r == b.r
           && a.leitung == b.leitung && GleicheWerte(a.werte, b.werte);
}

bool Gleich(const Antwort& a, const Antwort& b)
{
    return a.adresse == b.adresse && a.funktion == b.funktion && a.rueckgabe == b.rueckgabe && a.param == b.param
           && a.r == b.r && GleicheWerte(a.werte, b.werte);
}

// Holds a decoded answer against requests for its function: as many values
// as it says it carries, and a block of 120.
void PruefeGegenAnfrage(const Antwort& antwort, qsizetype laenge)
{
    using namespace kovra::quorlink;
    for (const uint32_t gefragt : {antwort.r, uint32_t(120)}) {
        Anfrage anfrage;
        anfrage.adresse = antwort.adresse;
        anfrage.funktion = antwort.funktion;
        anfrage.param = antwort.param;
        anfrage.r = gefragt;
        if (PruefeAntwort(anfrage, antwort) != R_Erfolg)
            continue;
        const Werte& w = antwort.werte;
        const qsizetype n = w.alsBytes ? w.bytes.size() : qsizetype(w.zahlen.size());
        if (n > MaxAntwortwerte(anfrage) || laenge > MaxAntwortlaenge(anfrage))
            std::abort();
        for (const double v : w.zahlen)
            if (!std::isfinite(v))
                std::abort();
        const bool erfolg = antwort.rueckgabe == R_Erfolg || antwort.rueckgabe == R_WertAngepasst;
        if (erfolg && BeschreibungVon(anfrage.funktion).werte == Antwortwerte::Anzahl
            && (n != qsizetype(int32_t(gefragt)) || (n > 0 && w.alsBytes)))
            std::abort();
    }
}

template <typename Rahmen>
void Pruefe(QByteArrayView daten)
{
    Rahmen rahmen;
    qsizetype laenge = -1;
    switch (Dekodieren(daten, rahmen, laenge)) {
    case Lage::Gestoert: return;
    case Lage::BrauchtMehr:
        // "More" must mean more than there is, or a reader would spin.
        if (laenge <= daten.size())
            std::abort();
        return;
    case Lage::Vollstaendig: break;
    }
    if (laenge < 1 || laenge > daten.size())
        std::abort();
    // The frame alone decodes the same; one byte less is not yet a frame.
    Rahmen allein;
    qsizetype laenge2 = -1;
    if (Dekodieren(daten.first(laenge), allein, laenge2) != Lage::Vollstaendig || laenge2 != laenge
        || !Gleich(allein, rahmen))
        std::abort();
    if (Dekodieren(daten.first(laenge - 1), allein, laenge2) != Lage::BrauchtMehr)
        std::abort();
    // Encoding may choose another value encoding, never other values.
    const QByteArray neu = Kodieren(rahmen);
    Rahmen wieder;
    if (Dekodieren(neu, wieder, laenge2) != Lage::Vollstaendig || laenge2 != neu.size() || !Gleich(wieder, rahmen))
        std::abort();
    if constexpr (std::is_same_v<Rahmen, Antwort>)
        PruefeGegenAnfrage(rahmen, laenge);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArrayView v(reinterpret_cast<const char*>(daten), qsizetype(groesse));
    Pruefe<Anfrage>(v);
    Pruefe<Antwort>(v);
    // Mutations almost never keep the checksum right: also try the input with
    // a fitting CRC in its last two bytes, so whole frames get checked too.
    if (groesse > 2) {
        QByteArray mitCrc(v.first(v.size() - 2).toByteArray());
        const uint16_t crc = Crc16(mitCrc);
        mitCrc.append(char(crc & 0xFF)).append(char(crc >> 8));
        Pruefe<Anfrage>(mitCrc);
        Pruefe<Antwort>(mitCrc);
    }
    return 0;
}

#else

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: rahmen_saat FOLDER\n", stderr);
        return 2;
    }
    const QDir ordner(QString::fromLocal8Bit(argv[1]));
    const std::vector<std::vector<double>> werte = {
        {},
        {7},
        {7.01, 20.5, 100000002.0},  // scaled integers with an exception
        {1413.0, -5.5, 65000.25},   // 32-bit integers
        {3.14159265358979, 1e-300}, // doubles
    };
    int nr = 0;
    const auto speichern = [&](const QByteArray& bytes) {
        QFile f(ordner.filePath(QStringLiteral("rahmen%1").arg(++nr)));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    for (const auto& z : werte) {
        Anfrage a;
        a.adresse = 1;
        a.funktion = 224;
        a.r = 120;
        a.werte.zahlen = z;
        Antwort b;
        b.adresse = 11;
        b.funktion = 224;
        b.rueckgabe = z.empty() ? -38 : 0;
        b.r = uint32_t(z.size());
        b.werte.zahlen = z;
        if (!speichern(Kodieren(a)) || !speichern(Kodieren(b)))
            return 1;
    }
    Antwort text;
    text.adresse = 21;
    text.funktion = 3;
    text.werte.alsBytes = true;
    text.werte.bytes = QByteArray("Inlet\0\0\0Tank 1\0\0", 16);
    // Two frames back to back, as a line may bring them.
    return speichern(Kodieren(text)) && speichern(Kodieren(text) + Kodieren(text)) ? 0 : 1;
}

#endif
