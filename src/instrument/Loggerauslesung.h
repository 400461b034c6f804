#pragma once

#include "data/Messdaten.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace kovra {

class QDXGeraet;

namespace quorlink {
struct Austauschblock;
}

// Reading an instrument's logger memory into a data set: cyclic loggers in
// blocks of 120 values a channel, manual loggers record by record,
// multi-recording loggers by recording, with the L-Id channel. Also the
// recordings list of multi-recording loggers.
class Loggerauslesung {
public:
    Loggerauslesung(QDXGeraet& geraet, Messdaten& daten);

    enum class Ergebnis {
        Unveraendert, // nothing was read; the data set is as it was
        Gelesen,      // the data set holds the read-out, maybe cut short
        Geleert,      // the read-out failed: the data set is empty
    };

    // Reads recording `aufzeichnungNr` (-1: the latest; replaced by the one
    // read). `datenVorhanden`: the window already shows a data set, whose
    // channel captions a repeated read of a single-recording logger keeps.
    Ergebnis LeseLoggerspeicher(int16_t& aufzeichnungNr, bool datenVorhanden);

    // One block request (the library tries it up to four times); 0 when the
    // instrument gave the count asked for.
    int16_t LeseLoggerBlock(int16_t adresse, int32_t erster, int32_t anzahl, quorlink::Austauschblock& block,
                            bool zyklisch);

    // Count, interval and times of the selected recording.
    int16_t LeseLoggerFileInfo();

    // One row of the recordings list: nr, records, first, last, interval.
    struct Aufzeichnung {
        QString nummer, datensaetze, erster, letzter, intervall;
    };
    // Reads the list again unless it is still valid; rows of recordings that
    // could not be read stay empty.
    const std::vector<Aufzeichnung>& AufzeichnungslisteLesen();
    const std::vector<Aufzeichnung>& Aufzeichnungsliste() const { return m_liste; }

    // "Recording 02: first ... last" for the read dialog; "-" when there is none.
    QString LoggerMehrfachAufzeichnungsElement(int16_t i);

    bool LeseAktiv = false;

    // The instrument channels (1-based) to read, chosen beforehand (the
    // command line's --channels); empty: all of them when they fit a data
    // file, else the user is asked.
    std::vector<int16_t> Kanalwunsch;

    // Records the logger held for the read-out that filled the data set; more
    // than the set holds when that read-out was cancelled or failed after
    // complete blocks.
    int32_t AngekuendigteDatensaetze = 0;
    // "Only 2160 of 5000 records were read." for such a set, else empty.
    QString Unvollstaendig() const;

private:
    struct LIds {
        int16_t kanaele = 0, zahl = 0, laenge = 0;
        QStringList texte;
        bool unplausibel = false; // count or length beyond what can be
    };
    // Records, last date and interval of a recording (function 239).
    struct Info {
        int32_t datensaetze = 0, intervall = 0;
    };
    // Decimals, unit and kind a recording was made with (function 263).
    struct Kanaldaten {
        int32_t stellen = 0, einheit = 0, messart = 0;
        bool gelesen = false; // else the instrument's channel table holds
    };
    bool Aufzeichnungsinfo(const quorlink::Austauschblock& block, Info& info);
    // False when the read-out must stop (reported).
    bool LIdsLesen(LIds& lids);
    bool LIdTexteLesen(LIds& lids);
    void LIdFehler(int16_t rc) const;
    void LesefehlerMelden(int16_t rc) const;
    // "Read Logger Data, <instrument>", the title of the read-out's messages.
    QString Lesetitel() const;
    void Warnen(const QString& text) const;
    bool KanaeleWaehlen(int16_t lidKanaele, std::vector<int16_t>& auswahl);
    bool KanaldatenLesen(const std::vector<int16_t>& auswahl, std::vector<Kanaldaten>& daten);
    bool ZyklischLesen(const std::vector<int16_t>& auswahl);
    bool ManuellLesen(const std::vector<int16_t>& auswahl, int16_t lidKanaele);
    void Kanalbeschreibungen(const std::vector<int16_t>& auswahl, const std::vector<Kanaldaten>& aufzeichnung,
                             const Messdaten& vorher, bool neuLesen);
    void Kuerzen(int32_t M);

    QDXGeraet& m_geraet;
    Messdaten& m_daten;
    std::vector<Aufzeichnung> m_liste;
};

// "1-12, 14, 16-19" for channel numbers in ascending order.
QString Kanalliste(const std::vector<int16_t>& kanaele);

// A day number as the general date-and-time text: short date and long time.
QString AllgemeinesDatum(double datum);

} // namespace kovra
