// libFuzzer target for the .bmd reader. Built with KOVRA_BMD_SAAT it is
// instead the seed writer: a few small valid files for the corpus.
//
// Besides "no crash, no overflow, no huge allocation" it checks that
// whatever the reader accepts is written and read back to the same bytes.

#include "bus/quorlink/Bibliothekstexte.h"
#include "bus/quorlink/Quorlink.h"
#include "data/BmdDatei.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kovra::quorlink {

// The reader only needs unit names; they come straight from the library's
// text table, without the bus side of the library.
QString GetUnit(int32_t codeMitSprache)
{
    int32_t code;
    Bibliothekssprache sprache;
    TeileCode(codeMitSprache, code, sprache);
    return Einheitentext(code, sprache);
}

} // namespace kovra::quorlink

using namespace kovra;

#ifndef KOVRA_BMD_SAAT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const bmd::Leseergebnis r = bmd::LesenAusBytes(
        QByteArrayView(reinterpret_cast<const char*>(daten), qsizetype(groesse)));
    if (r.fehler != bmd::Lesefehler::Keiner) {
        if (r.beschreibung.isEmpty() || (r.fehler == bmd::Lesefehler::Beschaedigt && r.nummer == 0))
            std::abort();
        return 0;
    }
    // A read data set always fits the layout, and reading is idempotent.
    const QByteArray einmal = bmd::Kodieren(r.inhalt.geraet, r.inhalt.daten, r.inhalt.kommentar);
    if (einmal.isEmpty())
        std::abort();
    const bmd::Leseergebnis wieder = bmd::LesenAusBytes(einmal);
    if (wieder.fehler != bmd::Lesefehler::Keiner)
        std::abort();
    if (bmd::Kodieren(wieder.inhalt.geraet, wieder.inhalt.daten, wieder.inhalt.kommentar) != einmal)
        std::abort();
    return 0;
}

#else

namespace {

Messdaten Daten(bool zyklisch, bool lid, int32_t N)
{
    const int16_t K = lid ? 3 : 2;
    Messdaten d;
    d.Anlegen(K, N);
    d.DatenZyklisch = zyklisch;
    d.DatenZykluszeit = 60;
    d.LoggerdatenStart = 45000.5;
    for (int32_t i = 1; i <= N; ++i) {
        d.Daten_T(i) = 45000.5 + i * 0.01;
        d.Daten_Y(1, i) = 20.5 + i;
        d.Daten_Y(2, i) = i == 2 ? 100000007.0 : 7.25 - i * 0.125;
        if (lid)
            d.Daten_Y(3, i) = i % 2 + 1;
    }
    d.DatenEinheitCode = {quorlink::U_GradC, quorlink::U_pH};
    d.DatenMessart = {QStringLiteral("1: Temperature"), QStringLiteral("2: pH")};
    d.DatenEinheit = {QStringLiteral("°C"), QStringLiteral("pH")};
    if (lid) {
        d.ZusLoggerKanaele = 1;
        d.LoggerLIDZahl = 2;
        d.LoggerLIDLaenge = 6;
        d.LIDTexte = {QStringLiteral("Tank"), QStringLiteral("Outlet")};
    }
    return d;
}

bool Speichern(const QString& pfad, const QByteArray& bytes)
{
    QFile f(pfad);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: bmd_saat FOLDER\n", stderr);
        return 2;
    }
    const QDir ordner(QString::fromLocal8Bit(argv[1]));
    Geraetebeschreibung geraet;
    geraet.IDNummer = 0x000F1234;
    geraet.kanaele = {{quorlink::U_GradC, quorlink::MA_Temperatur, 1, -5, 55},
                      {quorlink::U_pH, quorlink::MA_pH, 2, 0, 14}};

    QByteArray version1 = bmd::Kodieren(geraet, Daten(false, false, 3), QStringLiteral("old"));
    const int32_t eins = 1;
    std::memcpy(version1.data() + 50, &eins, sizeof eins);

    const struct {
        const char* name;
        QByteArray bytes;
    } saaten[] = {
        {"zyklisch.bmd", bmd::Kodieren(geraet, Daten(true, false, 4), QStringLiteral("cyclic"))},
        {"manuell.bmd", bmd::Kodieren(geraet, Daten(false, false, 3), QStringLiteral("manual\r\nsecond line"))},
        {"lid.bmd", bmd::Kodieren(geraet, Daten(true, true, 3), QStringLiteral("with L-Ids"))},
        {"version1.bmd", version1},
    };
    for (const auto& saat : saaten) {
        if (saat.bytes.isEmpty() || !Speichern(ordner.filePath(QString::fromLatin1(saat.name)), saat.bytes)) {
            std::fprintf(stderr, "bmd_saat: cannot write %s\n", saat.name);
            return 1;
        }
    }
    return 0;
}

#endif
