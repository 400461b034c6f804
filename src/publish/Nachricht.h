#pragma once

#include "data/Messdaten.h"
#include "publish/Brokeradresse.h"

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

namespace kovra {

// One MQTT message as it is queued and sent (always QoS 1).
struct Nachricht {
    QByteArray thema;
    QByteArray inhalt;
    bool behalten = false; // retained: the broker keeps it as the channel's latest value
};

// Who measured: the instrument's ID number (type and serial), its bus
// address (0 when unknown, as for a file) and, when the instrument is at
// hand, the decimals it gives each channel (channel k is element k - 1;
// empty: the data set's display formats say).
struct Instrumentangaben {
    int32_t idNummer = 0;
    int16_t adresse = 0;
    std::vector<int32_t> nachkommastellen = {};
};

// Writes a day number as a quoted ISO 8601 time with the zone offset of this
// computer at that wall-clock time ("2026-03-01T12:00:05+01:00",
// milliseconds only when there are any), or null for a day number that is
// no date. The offset is looked up once per hour of records, unless the
// writer knows it: a live record knows the offset it was taken at, which
// tells the two passes of the repeated autumn hour apart.
class Zonenzeit {
public:
    void Schreibe(double tag, QByteArray& ziel, std::optional<int> versatzSekunden = std::nullopt);
    // "+01:00", "-05:00", "+05:30".
    static void SchreibeVersatz(int versatzSekunden, QByteArray& ziel);

private:
    int64_t m_stunde = INT64_MIN;
    int m_versatz = 0;
};

// Builds the messages of a data set's records: topic
// PREFIX/STATION/INSTRUMENT-ID/CHANNEL and one JSON object per record and
// channel (docs/user-guide.md, "Many stations, one broker", lists the
// fields). Everything that is the same for every record of a channel is
// built once.
class Nachrichtenbau {
public:
    Nachrichtenbau(const Brokerziel& ziel, const Instrumentangaben& instrument, const Messdaten& daten);

    int Kanalzahl() const { return int(m_kanaele.size()); }
    int32_t Datensaetze() const { return m_daten.Datensaetze(); }
    // The message of record i (1..N) and channel k (1..K).
    void Baue(int32_t i, int k, bool behalten, Nachricht& n);
    // Every channel's message of record i, appended.
    void BaueDatensatz(int32_t i, bool behalten, std::vector<Nachricht>& ziel);
    // The offset from UTC the records were taken at, when it is known (a
    // live record); without it, the computer's zone is asked. A known offset
    // is part of the record key too: the two passes of the repeated autumn
    // hour have the same day number.
    void SetzeVersatz(std::optional<int> sekunden) { m_versatz = sekunden; }

    // The instrument's level of the topic: its ID as 8 hex digits.
    static QString InstrumentEbene(int32_t idNummer);
    // The channel's level: its number and caption ("2-Humidity").
    static QString KanalEbene(int k, const QString& beschriftung);

private:
    struct Kanal {
        QByteArray thema;
        QByteArray feste; // ,"decimals":..,"unit":..,... up to the closing brace
    };

    const Messdaten& m_daten;
    std::vector<Kanal> m_kanaele;
    QByteArray m_schluesselAnfang; // ID-ADDRESS-
    Zonenzeit m_zeit;
    std::optional<int> m_versatz;
};

// The time of a day number as the messages carry it, without quotes; empty
// for a day number that is no date.
QString IsoMitZone(double tag);

// A JSON string literal of a text (with quotes).
void JsonText(const QString& text, QByteArray& ziel);

} // namespace kovra
