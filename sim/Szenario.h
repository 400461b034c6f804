#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A simulated bus as read from a scenario file (docs/simulator.md): the
// devices with their channels, logger memory, alarms and calibration
// history, and the faults the bus injects.

namespace kovra::sim {

// Makes the values of a channel from the time: live readings and the
// records a logger stores.
struct Wertgeber {
    enum class Art { Konstant, Sinus, Rampe, Irrfahrt };
    Art art = Art::Konstant;
    double wert = 0.0;       // constant value, centre of sine and walk, start of ramp
    double amplitude = 0.0;  // sine and walk
    double periode = 3600.0; // sine period in s; ramp restarts after it (0 = never)
    double steigung = 0.0;   // ramp, per hour
    double schritt = 60.0;   // walk: seconds between two knots
    double rauschen = 0.0;   // +- noise added to every value
    uint64_t saat = 1;
    double bezug = 0.0; // ramp start (day number)

    double Wert(double datum) const;
};

struct Alarmvorgabe {
    std::optional<bool> an;
    std::optional<double> min;
    std::optional<double> max;
    std::optional<int32_t> verzoegerung; // minutes
    std::optional<bool> hupe;
    double grenzeUnten = 0.0; // limits outside are clamped (-44)
    double grenzeOben = 0.0;
    int32_t verzoegerungUnten = 0;
    int32_t verzoegerungOben = 99;
    // Items the instrument shows but refuses to change (-40 on writing).
    bool anFest = false, minFest = false, maxFest = false, verzoegerungFest = false, hupeFest = false;
};

struct Kanalvorgabe {
    int32_t messart = 0;
    int32_t einheit = 0;
    int32_t nachkommastellen = 0;
    double min = 0.0;
    double max = 0.0;
    Wertgeber live;
    std::optional<int32_t> sensorfehler; // live value is 100,000,000 + code
    bool ungueltig = false;              // live value comes with -36
    std::optional<Alarmvorgabe> alarm;
};

// Decimals, unit and measuring kind a recording was made with (function 263).
struct Kanaldaten {
    int32_t nachkommastellen = 0;
    int32_t einheit = 0;
    int32_t messart = 0;
};

// One recording of a logger memory. Values are kept per data channel (the
// L-Id channel last), so a block of one channel is a plain copy.
struct Aufzeichnung {
    bool zyklisch = true;
    int32_t intervall = 0;      // seconds, cyclic only
    double ersterZeit = 0.0;    // cyclic: time of record 0
    std::vector<double> zeiten; // manual: time of every record
    std::vector<std::vector<double>> werte;
    std::vector<Kanaldaten> kanaldaten;

    qsizetype Anzahl() const { return werte.empty() ? 0 : qsizetype(werte.front().size()); }
    double Zeit(qsizetype k) const
    {
        return zyklisch ? ersterZeit + double(k) * intervall / 86400.0 : zeiten[std::size_t(k)];
    }
    double LetzteZeit() const { return Anzahl() ? Zeit(Anzahl() - 1) : 0.0; }
};

struct Loggervorgabe {
    bool aktiviert = true;
    bool zyklisch = true;
    bool laeuft = false; // the last recording is still running
    int32_t intervall = 60;
    int32_t intervallMin = 1;
    int32_t intervallMax = 86400;
    std::vector<int32_t> intervallWahl; // only these intervals, when given
    int32_t kapazitaet = 4000;
    bool mehrfach = false;
    int32_t maxAufzeichnungen = 1;
    int32_t lidLaenge = 0;
    std::vector<QByteArray> lidTexte;
    std::vector<Aufzeichnung> aufzeichnungen;
};

struct Kalibriereintrag {
    int32_t datum = 0;            // yyyymmdd
    int32_t sekunden = 0;         // since midnight
    std::array<int32_t, 6> roh{}; // items b + 3 .. b + 8
};

struct Kalibriervorgabe {
    int32_t intervall = 7; // days
    int32_t intervallMax = 366;
    int32_t zusatzwert = 16; // item 2 of the history page
    std::vector<Kalibriereintrag> eintraege;
};

struct Geraetevorgabe {
    QString name;
    int basisadresse = 1;
    uint32_t id = 0;
    int32_t firmware = 10;
    int32_t kennung = 0;
    std::optional<int> leitung;     // own line setting (8 or 10); else the bus's
    std::optional<double> uhrStart; // no clock: -38 on 233 and 234
    std::vector<Kanalvorgabe> kanaele;
    std::optional<Loggervorgabe> logger;
    std::optional<Kalibriervorgabe> kalibrierung;
};

struct Verschwinden {
    int adresse = 0;
    int nachAnfragen = -1; // silent after this many requests (-1: never)
    int nachBloecken = -1; // silent after this many logger blocks (224, 260)
};

// A device that lies: every answer to one function is rewritten, with a
// valid checksum, the way a broken or hostile device would send it.
struct Luege {
    enum Art {
        R,         // r becomes `wert`
        B0,        // b(0) becomes `wert`
        OhneWerte, // the values are left out, r stays
        KeineZahl, // every value becomes NaN
        Kopf4096,  // a header announcing 4096 doubles, then nothing
        Vorige,    // the values of this function's previous answer again
        Wechselnd, // every second answer has r = `wert`
    };
    int funktion = 0;
    Art art = R;
    double wert = 0;
};

// "224:novalues", "224:nan", "224:header4096", "224:previous",
// "208:alternate=1", "208:r=2147483647", "231:b0=1e300"; nothing and a text in `fehler` when it is none of them.
std::optional<Luege> LeseLuege(const QString& text, QString& fehler);

struct Stoerungen {
    double verwerfen = 0.0;    // probability that an answer is lost
    double verfaelschen = 0.0; // ... that one byte of it is flipped
    double kuerzen = 0.0;      // ... that it is cut short
    double fremdadresse = 0.0; // ... that it comes with another address
    int langsamMs = 0;         // every answer comes this late
    std::vector<Verschwinden> verschwinden;
    std::vector<Luege> luegen;
    bool geschwaetz = false; // noise instead of answers, never quiet (served by qdxsim)
};

struct Szenario {
    QString name;
    int leitung = 8;         // line setting the bus expects (8 or 10)
    double zeitraffer = 1.0; // simulated seconds per real second
    uint64_t saat = 1;
    std::vector<Geraetevorgabe> geraete;
    Stoerungen stoerungen;
};

// The day number "now" stands for: the computer's time in whole seconds, as
// an instrument's real-time clock ticks.
double SzenarioJetzt();

// Reads a scenario. `jetzt` is the day number "now" stands for. On failure
// the result is empty and `fehler` says what is wrong and where.
std::optional<Szenario> LeseSzenario(QByteArrayView json, QString& fehler, double jetzt);
std::optional<Szenario> LeseSzenarioDatei(const QString& pfad, QString& fehler, double jetzt);

// Rounds to the channel's decimals, as the instrument stores a value.
double Runde(double wert, int nachkommastellen);

} // namespace kovra::sim
