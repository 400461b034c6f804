/*
 * Reads an instrument's logger memory over the bus into the shared Messdaten set.
 * LeseLoggerspeicher drives the whole read-out in a fixed order: it checks the L-Ids, settles the
 * channels, stops a running logger on request, refreshes the logger state, and picks the recording
 * or record count. It then reads the channel descriptions, rebuilds the data set and fills it
 * either block by block per channel or record by record. The methods share the QDXGeraet's fields
 * (Info_Start, Info_Datensaetze, Pruefung, AufzeichnungslisteGueltig), writing them in one step
 * and reading them in a later one. The recordings list is cached in m_liste until that flag is
 * cleared.
 */
#include "instrument/Loggerauslesung.h"

#include "common/Fehlertext.h"
#include "common/Programmversion.h"
#include "bus/Portmeldungen.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Codepage.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "instrument/Plausibilitaet.h"
#include "instrument/QDXGeraet.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace kovra {

using namespace quorlink;

namespace {

// Values per channel asked for in one cyclic request; 300 records take three requests per channel,
// of 120, 120 and 60 values.
constexpr int32_t kBlock = 120;
// Dates are day numbers and intervals are seconds, so an interval divided by this gives a step in
// days: 60 s is 60/86400 ≈ 0.000694 day.
constexpr double kSekundenProTag = 86400.0;

} // namespace

// Collapses each run of consecutive numbers into "a-b": {1,2,3,5} gives i=0 with j advanced to 2,
// so "1-3", then "5", joined as "1-3, 5". An empty vector gives an empty string, and a repeated
// number breaks a run ({2,2} gives "2, 2").
QString Kanalliste(const std::vector<int16_t>& kanaele)
{
    QStringList teile;
    for (std::size_t i = 0; i < kanaele.size();) {
        std::size_t j = i;
        while (j + 1 < kanaele.size() && kanaele[j + 1] == kanaele[j] + 1)
            ++j;
        teile << (j > i ? QStringLiteral("%1-%2").arg(kanaele[i]).arg(kanaele[j]) : QString::number(kanaele[i]));
        i = j + 1;
    }
    return teile.join(QStringLiteral(", "));
}

// Uses the system locale's short date format and long time format, joined by one blank.
QString AllgemeinesDatum(double datum)
{
    const QLocale locale = QLocale::system();
    const QDateTime zeit = Datum::ZuQDateTime(datum);
    return locale.toString(zeit.date(), KurzesDatumsformat(locale)) + QLatin1Char(' ')
           + locale.toString(zeit.time(), LangesZeitformat(locale));
}

Loggerauslesung::Loggerauslesung(QDXGeraet& geraet, Messdaten& daten) : m_geraet(geraet), m_daten(daten)
{
}

int16_t Loggerauslesung::LeseLoggerBlock(int16_t adresse, int32_t erster, int32_t anzahl, Austauschblock& block,
                                         bool zyklisch)
{
    // The library repeats the request on a noisy line and takes an answer
    // only when it carries exactly the count asked for.
    block.SetzeR(anzahl);
    // b[0] carries the 0-based index of the first value wanted, and R carries the count.
    block.b[0] = erster;
    const int16_t rc = QLTransmit(adresse, zyklisch ? F_LoggerBlock : F_Datensatz, block);
    if (rc == 0 && block.RInt() == anzahl)
        return 0;
    // A positive code and a short answer both become R_AntwortUnpassend, so callers see 0 only for
    // a full block.
    return rc < 0 ? rc : int16_t(R_AntwortUnpassend);
}

// The checks run in this order because each short-circuits and the first one writes
// info.datensaetze, which the date check and the first-record check then use. The count may range
// from 0 to the instrument's maximum, and the interval must be at least 1.
bool Loggerauslesung::Aufzeichnungsinfo(const Austauschblock& block, Info& info)
{
    Plausibilitaet& p = m_geraet.Pruefung;
    return p.Ganzzahl(Pruefgegenstand::Datensaetze, block.b[0], 0, m_geraet.HoechsteDatensatzzahl(), info.datensaetze)
           && p.Datum(block.b[1], info.datensaetze == 0)
           && p.Ganzzahl(Pruefgegenstand::Intervall, block.b[2], 1, kMaxIntervall, info.intervall)
           && p.ErsterDatensatz(block.b[1], info.datensaetze, info.intervall);
}

// Asks for three values: record count, date of the last record and interval. On success it stores
// them and derives the start date. Example: last record at day D, 10 records, 60 s interval gives
// start = D - 9*60/86400 = D - 0.00625.
int16_t Loggerauslesung::LeseLoggerFileInfo()
{
    Austauschblock block;
    block.SetzeR(3);
    m_geraet.Pruefung.Zuruecksetzen();
    int16_t rc = QLTransmit(m_geraet.Basisadresse, F_AufzeichnungInfo, block);
    Info info;
    // A readable but implausible answer is turned into an error code, so it takes the same warning
    // path as a line fault.
    if (rc >= 0 && !Aufzeichnungsinfo(block, info))
        rc = R_AntwortUnpassend;
    if (rc < 0) {
        Dialoge().Meldung(Meldungsart::Warnung, Routinentitel(m_geraet.Titel, QStringLiteral(" Fileinfo")),
                          m_geraet.Fehlermeldung(rc));
        return rc;
    }
    m_geraet.Info_Datensaetze = info.datensaetze;
    m_geraet.LoggerZykluszeit = info.intervall;
    m_geraet.Info_Stopp = block.b[1];
    m_geraet.Info_Start = m_geraet.Info_Stopp
                          - double(m_geraet.Info_Datensaetze - 1) * m_geraet.LoggerZykluszeit / kSekundenProTag;
    return rc;
}

QString Loggerauslesung::Lesetitel() const
{
    return LadeText(17) + QStringLiteral(", ") + m_geraet.Titel;
}

void Loggerauslesung::Warnen(const QString& text) const
{
    Dialoge().Meldung(Meldungsart::Warnung, Lesetitel(), text);
}

void Loggerauslesung::LesefehlerMelden(int16_t rc) const
{
    // A pulled adapter is told once for every window it took away.
    if (rc == R_PortFehlt && PortverlustMelden())
        return;
    Dialoge().Meldung(Meldungsart::Information, m_geraet.Titel + QStringLiteral(": ") + LadeText(21),
                      m_geraet.Fehlermeldung(rc));
}

void Loggerauslesung::LIdFehler(int16_t rc) const
{
    // The fixed text and the error text are separated by a carriage return, so they show on two
    // lines.
    Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, LadeText(456) + QLatin1Char('\r') + FehlerText(rc));
}

bool Loggerauslesung::LIdTexteLesen(LIds& lids)
{
    // The caller has already checked zahl, laenge and their product, so gesamt stays within
    // kMaxLIdBytes.
    const int32_t gesamt = int32_t(lids.zahl) * lids.laenge;
    // The buffer is at least 1001 bytes, and gesamt bytes when that is more. Each slice below
    // therefore lies inside it: zahl 3 and laenge 8 ask for 24 bytes and slice at offsets 0, 8 and
    // 16.
    QByteArray puffer(std::max<int32_t>(1001, gesamt), '\0');
    int16_t param = 0;
    int32_t r = gesamt;
    const int16_t rc = QLTransmitString(m_geraet.Basisadresse, F_LIdTexte, param, puffer, r);
    if (rc < 0) {
        LIdFehler(rc);
        return false;
    }
    // Zero bytes read as blanks, so every text has exactly `laenge` characters.
    puffer.replace('\0', ' ');
    for (int t = 0; t < lids.zahl; ++t)
        lids.texte << AusAchtBit(QByteArrayView(puffer).sliced(qsizetype(t) * lids.laenge, lids.laenge));
    return true;
}

// Only "not offered" (-38) or a count below 1 means the logger keeps no
// L-Ids. Any other failure is a line fault or a refusal: the read-out stops
// rather than save a file without its L-Id channel or with blank labels.
bool Loggerauslesung::LIdsLesen(LIds& lids)
{
    // Resetting first means a return of "no L-Ids" leaves kanaele at 0, so no extra channel is
    // reserved in the data set.
    lids = {};
    Austauschblock block;
    block.SetzeR(0);
    int16_t rc = QLTransmit(m_geraet.Basisadresse, F_LIdAnzahl, block);
    if (rc == R_NichtAngeboten || (rc == 0 && block.RInt() < 1))
        return true;
    if (rc != 0) {
        LIdFehler(rc);
        return false;
    }
    // All texts travel in one answer: count and length each, and count times
    // length, bound what is asked and what is sized.
    Plausibilitaet& p = m_geraet.Pruefung;
    int32_t zahl = 0, laenge = 0, bytes = 0;
    // An implausible count is not a line fault: the read-out returns true with the flag set, and
    // the caller then warns with the check's own text.
    if (!p.Ganzzahl(Pruefgegenstand::LIds, block.RInt(), 1, kMaxLIdBytes, zahl)) {
        lids.unplausibel = true;
        return true;
    }
    if ((rc = QLTransmit(m_geraet.Basisadresse, F_LIdLaenge, block)) != 0) {
        LIdFehler(rc);
        return false;
    }
    if (!p.Ganzzahl(Pruefgegenstand::LIds, block.RInt(), 1, 255, laenge)
        || !p.Ganzzahl(Pruefgegenstand::LIds, double(zahl) * laenge, 1, kMaxLIdBytes, bytes)) {
        lids.unplausibel = true;
        return true;
    }
    // All L-Id texts share one extra data channel, placed after the chosen channels.
    lids.kanaele = 1;
    lids.zahl = int16_t(zahl);
    lids.laenge = int16_t(laenge);
    return LIdTexteLesen(lids);
}

bool Loggerauslesung::KanaeleWaehlen(int16_t lidKanaele, std::vector<int16_t>& auswahl)
{
    const int n = m_geraet.GeraeteKanalzahl;
    // The L-Id channel counts against the file's channel limit.
    const int hoechstens = bmd::kMaxDatenkanaele - lidKanaele;
    const QString titel = Lesetitel();
    auswahl.clear();
    // A preset choice is used as given, with no dialog, and is refused whole if any number lies
    // outside 1..n.
    if (!Kanalwunsch.empty()) {
        for (const int16_t c : Kanalwunsch) {
            if (c < 1 || c > n) {
                Dialoge().Meldung(Meldungsart::Fehler, titel, LadeText(1707).arg(c).arg(n));
                return false;
            }
        }
        auswahl = Kanalwunsch;
        // Sorted and deduplicated, so {5,2,5} becomes {2,5} before the limit check.
        std::sort(auswahl.begin(), auswahl.end());
        auswahl.erase(std::unique(auswahl.begin(), auswahl.end()), auswahl.end());
        if (int(auswahl.size()) > hoechstens) {
            Dialoge().Meldung(Meldungsart::Fehler, titel, LadeText(1708).arg(auswahl.size()).arg(hoechstens));
            return false;
        }
        return true;
    }
    // All channels fit the file, so all are read in instrument order.
    if (n <= hoechstens) {
        for (int c = 1; c <= n; ++c)
            auswahl.push_back(int16_t(c));
        return true;
    }
    // More channels than a data file holds: the user says which, before
    // anything is read; nothing is dropped without a word.
    Auswahldialog dialog;
    dialog.titel = LadeText(1703) + QStringLiteral(", ") + m_geraet.Titel;
    dialog.text = LadeText(1702).arg(n).arg(hoechstens);
    dialog.hoechstens = hoechstens;
    for (int c = 1; c <= n; ++c) {
        dialog.eintraege << QString::number(c) + QStringLiteral(": ") + m_geraet.KanalMessart[std::size_t(c - 1)]
                                + QLatin1Char(' ') + m_geraet.KanalEinheit[std::size_t(c - 1)];
        // The first hoechstens channels are preselected, so accepting the dialog unchanged still
        // fits the file.
        if (c <= hoechstens)
            dialog.vorgewaehlt.push_back(c - 1);
    }
    const auto gewaehlt = Dialoge().Auswaehlen(dialog);
    // A cancelled dialog, an empty choice or too many channels leaves the data set unchanged.
    if (!gewaehlt || gewaehlt->empty() || int(gewaehlt->size()) > hoechstens)
        return false;
    for (const int i : *gewaehlt) {
        // The dialog returns 0-based rows; they are turned into 1-based channel numbers, and rows
        // out of range are dropped.
        if (i >= 0 && i < n)
            auswahl.push_back(int16_t(i + 1));
    }
    // In instrument order, each once: a record answer is read up to the last.
    std::sort(auswahl.begin(), auswahl.end());
    auswahl.erase(std::unique(auswahl.begin(), auswahl.end()), auswahl.end());
    return !auswahl.empty();
}

// The description of every chosen channel of the selected recording, read
// before its records so that a lost answer costs nothing but the question.
// Only "not offered" falls back to the instrument's channel table.
bool Loggerauslesung::KanaldatenLesen(const std::vector<int16_t>& auswahl, std::vector<Kanaldaten>& daten)
{
    // Each entry starts with gelesen false, so a channel that is skipped falls back to the
    // instrument's table.
    daten.assign(auswahl.size(), Kanaldaten{});
    Austauschblock block;
    for (std::size_t k = 0; k < auswahl.size(); ++k) {
        const int c = auswahl[k];
        block.SetzeR(3);
        // Each channel answers at its own address: base 10 and channel 3 give address 12.
        const int16_t rc = QLTransmit(int16_t(m_geraet.Basisadresse + c - 1), F_Kanaldaten, block);
        Kanaldaten& d = daten[k];
        if (rc == R_NichtAngeboten)
            continue;
        Plausibilitaet& p = m_geraet.Pruefung;
        if (rc == 0 && p.Ganzzahl(Pruefgegenstand::Nachkommastellen, block.b[0], 0, kMaxNachkommastellen, d.stellen)
            && p.Ganzzahl(Pruefgegenstand::Code, block.b[1], 0, kMaxCode, d.einheit)
            && p.Ganzzahl(Pruefgegenstand::Code, block.b[2], 0, kMaxCode, d.messart)) {
            d.gelesen = true;
            continue;
        }
        // With rc 0 the failure was a plausibility check, so its text is shown; otherwise the line
        // error is shown.
        Warnen(rc == 0 ? p.Text() : m_geraet.Fehlermeldung(rc));
        return false;
    }
    return true;
}

// Keeps the first M records and recomputes the stop date from the start date. M=240 at a 10 s
// interval gives stop = start + 239*10/86400. Info_Datensaetze is also set to M.
void Loggerauslesung::Kuerzen(int32_t M)
{
    m_geraet.Info_Datensaetze = M;
    m_daten.LoggerdatenStart = m_geraet.Info_Start;
    m_daten.LoggerdatenStopp = m_geraet.Info_Start + double(M - 1) * m_daten.DatenZykluszeit / kSekundenProTag;
    m_daten.Kuerzen(M);
}

bool Loggerauslesung::ZyklischLesen(const std::vector<int16_t>& auswahl)
{
    // N=300 gives rest 60 and 3 blocks; N=240 gives rest 0 and 2 blocks.
    const int32_t N = m_daten.Datensaetze();
    const int32_t rest = N % kBlock;
    const int32_t bloecke = (N + kBlock - 1) / kBlock;
    const int K = int(auswahl.size());
    auto fortschritt = Dialoge().ZeigeFortschritt(m_geraet.Titel + QStringLiteral(": ") + LadeText(21));
    fortschritt->SetzeWert(0);
    fortschritt->ZeigeAbbrechen(true);
    Austauschblock block;
    const double schritt = m_daten.DatenZykluszeit / kSekundenProTag;
    for (int32_t b = 1; b <= bloecke; ++b) {
        for (int k = 0; k < K; ++k) {
            // Only a last block that is partial is cut to rest. With N=240 and b=2, 240 < 240 is
            // false, so it asks for 120 values, never for 0.
            const int32_t anzahl = N < b * kBlock ? rest : kBlock;
            const int32_t erster = (b - 1) * kBlock;
            const int16_t adresse = int16_t(m_geraet.Basisadresse + auswahl[std::size_t(k)] - 1);
            const int16_t rc = LeseLoggerBlock(adresse, erster, anzahl, block, true);
            // Percent done over blocks times channels: 3 blocks, 2 channels, b=2 and k=0 give 3/6,
            // so 50.
            fortschritt->SetzeWert(int(std::lround(double((b - 1) * K + k + 1) / (double(bloecke) * K) * 100)));
            if (rc != 0) {
                // Every earlier block was read for every channel, so cutting at the failing
                // block's first record keeps only complete records. A failure at b=3 keeps 240
                // records. A failure in the first block keeps none and is reported.
                const int32_t M = erster;
                if (M > 0) {
                    Kuerzen(M);
                    return true;
                }
                fortschritt.reset();
                LesefehlerMelden(rc);
                return false;
            }
            // Data channel k+1 holds instrument channel auswahl[k].
            double* kanal = m_daten.Kanal(k + 1);
            for (int32_t i = 0; i < anzahl; ++i) {
                const int32_t R = erster + i + 1;
                // Times are written once per record, by the first channel, as Info_Start plus R-1
                // intervals.
                if (k == 0)
                    m_daten.Daten_T(R) = m_geraet.Info_Start + (R - 1) * schritt;
                kanal[R - 1] = block.b[std::size_t(i)];
            }
            // Cancel is checked after each channel's block. It drops the current block even for
            // channels that already read it, so every kept record has all channels. A cancel in
            // the first block keeps nothing, and no message is shown.
            if (fortschritt->CancelPressed()) {
                const int32_t M = (b - 1) * kBlock;
                if (M < 1)
                    return false;
                Kuerzen(M);
                return true;
            }
        }
    }
    return true;
}

bool Loggerauslesung::ManuellLesen(const std::vector<int16_t>& auswahl, int16_t lidKanaele)
{
    const int32_t N = m_daten.Datensaetze();
    // A record answer holds every channel up to the last one asked for; the
    // L-Id follows the instrument's last channel.
    const int n = m_geraet.GeraeteKanalzahl;
    // The answer's layout is b[0] = record index, b[1] = date, and then the channels from b[2], so
    // channel c sits at b[c+1]. With n=4 and L-Ids, L=5 and 7 values are asked for, and the L-Id
    // sits at b[6]. Without L-Ids and a choice of {2,4}, L=4 and 6 values are asked for. auswahl
    // is sorted and not empty, so back() is the highest chosen channel.
    const int L = lidKanaele > 0 ? n + 1 : auswahl.back();
    auto fortschritt = Dialoge().ZeigeFortschritt(m_geraet.Titel + QStringLiteral(": ") + LadeText(21));
    fortschritt->SetzeWert(0);
    Austauschblock block;
    const int K = int(auswahl.size());
    for (int32_t i = 1; i <= N; ++i) {
        int16_t rc = LeseLoggerBlock(m_geraet.Basisadresse, i - 1, L + 2, block, false);
        // The answer names its record: another one is no answer to this request.
        if (rc == 0 && (block.b[0] != double(i - 1) || !m_geraet.Pruefung.Datum(block.b[1])))
            rc = R_AntwortUnpassend;
        if (rc != 0) {
            // The records read before the failure are kept, as complete
            // blocks are of a cyclic logger; with none, the user learns why.
            const int32_t M = i - 1;
            if (M > 0) {
                m_geraet.Info_Datensaetze = M;
                m_daten.Kuerzen(M);
                // Manual records carry their own dates, so the stop date is the last kept record's
                // date rather than a computed one.
                m_daten.LoggerdatenStopp = m_daten.Daten_T(M);
                return true;
            }
            fortschritt.reset();
            LesefehlerMelden(rc);
            return false;
        }
        for (int k = 0; k < K; ++k)
            m_daten.Daten_Y(k + 1, i) = block.b[std::size_t(auswahl[std::size_t(k)] + 1)];
        if (lidKanaele > 0)
            m_daten.Daten_Y(K + 1, i) = block.b[std::size_t(n + 2)];
        // Each record's time is its own date from the answer, not one derived from an interval.
        m_daten.Daten_T(i) = block.b[1];
        fortschritt->SetzeWert(int(std::lround(double(i) / N * 100)));
    }
    return true;
}

void Loggerauslesung::Kanalbeschreibungen(const std::vector<int16_t>& auswahl,
                                          const std::vector<Kanaldaten>& aufzeichnung, const Messdaten& vorher,
                                          bool neuLesen)
{
    const int K = int(auswahl.size());
    // Only the first min(K, previous channel count) channels take the previous captions; any
    // channel beyond that is not touched here.
    if (!neuLesen) {
        // A repeated read of the same recording keeps the captions the user edited.
        for (int k = 1; k <= std::min<int>(K, vorher.DatenKanalzahl()); ++k) {
            m_daten.DatenEinheitCode[k - 1] = vorher.DatenEinheitCode[k - 1];
            m_daten.DatenMessartCode[k - 1] = vorher.DatenMessartCode[k - 1];
            m_daten.DatenEinheit[k - 1] = vorher.DatenEinheit[k - 1];
            m_daten.DatenMessart[k - 1] = vorher.DatenMessart[k - 1];
        }
        return;
    }
    // The caption begins with the channel's number on the instrument, so a
    // data set of chosen channels says which ones it holds.
    const auto beschriftung = [](int c, const QString& messart) {
        // A kind of measurement given as a single blank yields only the number: channel 3 with
        // "Temperature" gives "3: Temperature", and with " " it gives "3".
        return messart == QLatin1String(" ") ? QString::number(c) : QString::number(c) + QStringLiteral(": ") + messart;
    };
    for (int k = 1; k <= K; ++k) {
        const int c = auswahl[std::size_t(k - 1)];
        const std::size_t i = std::size_t(c - 1);
        const Kanaldaten* d = std::size_t(k - 1) < aufzeichnung.size() && aufzeichnung[std::size_t(k - 1)].gelesen
                                  ? &aufzeichnung[std::size_t(k - 1)]
                                  : nullptr;
        if (d) {
            m_daten.DatenMessartCode[k - 1] = d->messart;
            // The code plus the program's language offset selects the text in that language, for
            // the kind of measurement and likewise for the unit.
            m_daten.DatenMessart[k - 1] = beschriftung(c, GetMeasurement(d->messart + Zustand().DLLSprache));
            m_daten.DatenEinheitCode[k - 1] = d->einheit;
            m_daten.DatenEinheit[k - 1] = GetUnit(d->einheit + Zustand().DLLSprache);
            // The recording's decimals are written back to the instrument's table at index c-1.
            m_geraet.KanalNachkommastellen[i] = d->stellen;
        } else {
            m_daten.DatenMessartCode[k - 1] = m_geraet.KanalMessartCode[i];
            m_daten.DatenMessart[k - 1] = beschriftung(c, m_geraet.KanalMessart[i]);
            m_daten.DatenEinheitCode[k - 1] = m_geraet.KanalEinheitCode[i];
            m_daten.DatenEinheit[k - 1] = m_geraet.KanalEinheit[i];
        }
        // Captions are cut to 40 characters. The L-Id channel, K+1, gets no caption here.
        m_daten.DatenMessart[k - 1].truncate(40);
    }
}

Loggerauslesung::Ergebnis Loggerauslesung::LeseLoggerspeicher(int16_t& aufzeichnungNr, bool datenVorhanden)
{
    // LeseAktiv is true for the whole call; the destructor clears it on every return path.
    struct Aktiv {
        bool& flag;
        ~Aktiv() { flag = false; }
    } aktiv{LeseAktiv = true};

    // Cleared first, so a later Pruefung.Text() reports a check made during this read-out.
    m_geraet.Pruefung.Zuruecksetzen();
    LIds lids;
    if (!LIdsLesen(lids))
        return Ergebnis::Unveraendert;
    if (lids.unplausibel) {
        Warnen(m_geraet.Pruefung.Text());
        return Ergebnis::Unveraendert;
    }
    // With no channels or no base address there is nothing to read, and the data set is emptied.
    if (m_geraet.GeraeteKanalzahl < 1 || m_geraet.Basisadresse == 0) {
        m_daten.Leeren();
        return Ergebnis::Geleert;
    }
    // Which channels is settled before anything changes on the instrument:
    // a choice cancelled or refused leaves a recording logger recording.
    std::vector<int16_t> auswahl;
    if (!KanaeleWaehlen(lids.kanaele, auswahl))
        return Ergebnis::Unveraendert;

    Austauschblock block;
    int16_t rc = QLTransmit(m_geraet.Basisadresse, F_LoggerZustand, block);
    if (rc < 0) {
        Warnen(FehlerText(rc));
        return Ergebnis::Unveraendert;
    }
    // An answer of 1 leads to a yes/no question; on yes the logger is stopped, followed by a short
    // wait before the next request.
    if (block.RInt() == 1) {
        if (Dialoge().Meldung(Meldungsart::Frage, LadeText(313), LadeText(720), Knoepfe::JaNein) != Antwort::Ja)
            return Ergebnis::Unveraendert;
        m_geraet.LoggerStop();
        Warten(0.1f);
    }

    m_geraet.DatenAusAufzeichnung = false;
    // An instrument that stopped answering cannot be read.
    if (!m_geraet.LeseEchtzeit())
        return Ergebnis::Unveraendert;

    // The kind of logger decides how it is read: a state the last poll
    // could not read is read again before it is trusted.
    if (m_geraet.ZustandFehler) {
        m_geraet.LeseLoggerzustand();
        if (m_geraet.ZustandFehler) {
            Warnen(LadeText(704) + QStringLiteral(": ") + m_geraet.Logger().zustand);
            return Ergebnis::Unveraendert;
        }
    }
    // The recording-by-recording path needs the logger to be both multi-recording and cyclic.
    const bool mehrfach = m_geraet.LoggerMehrfach && m_geraet.LoggerZyklisch;
    if (mehrfach) {
        int32_t aufzeichnungen = 0;
        rc = QLTransmit(m_geraet.Basisadresse, F_Aufzeichnungen, block);
        // A count outside 0..kMaxAufzeichnungen stops the read-out; a failed request keeps the
        // count already stored.
        if (rc == 0
            && !m_geraet.Pruefung.Ganzzahl(Pruefgegenstand::Aufzeichnungen, block.RInt(), 0, kMaxAufzeichnungen,
                                           aufzeichnungen)) {
            Warnen(m_geraet.Pruefung.Text());
            return Ergebnis::Unveraendert;
        }
        if (rc == 0) {
            m_geraet.LoggerMehrfach = true;
            // A changed number of recordings makes the cached list stale, so it is read again when
            // next asked for.
            if (aufzeichnungen != m_geraet.LoggerMehrfachAufzeichnungen)
                m_geraet.AufzeichnungslisteGueltig = false;
            m_geraet.LoggerMehrfachAufzeichnungen = aufzeichnungen;
        }
        // -1 selects the latest recording: with 5 recordings it becomes 4, and the caller sees
        // that number.
        if (aufzeichnungNr == -1)
            aufzeichnungNr = int16_t(m_geraet.LoggerMehrfachAufzeichnungen - 1);
        // A number out of range only beeps and changes nothing.
        if (aufzeichnungNr > m_geraet.LoggerMehrfachAufzeichnungen - 1 || aufzeichnungNr < 0) {
            Dialoge().Signalton();
            return Ergebnis::Unveraendert;
        }
        block.SetzeR(aufzeichnungNr);
        if (const int16_t wahl = QLTransmit(m_geraet.Basisadresse, F_AufzeichnungWaehlen, block); wahl < 0) {
            Warnen(m_geraet.Fehlermeldung(wahl));
            return Ergebnis::Unveraendert;
        }
        m_geraet.GeleseneAufzeichnung = int16_t(block.RInt());
        // LeseLoggerFileInfo sets the count and the start and stop dates used below; an empty
        // recording only beeps.
        if (LeseLoggerFileInfo() != 0 || m_geraet.Info_Datensaetze < 1) {
            Dialoge().Signalton();
            return Ergebnis::Unveraendert;
        }
    } else {
        // The record count comes from the poll, which may have lost it: it
        // is read here, and a count that cannot be read says why.
        if (const int16_t zahl = m_geraet.Datensatzzahl(); zahl != 0) {
            Warnen(m_geraet.Fehlermeldung(zahl));
            return Ergebnis::Unveraendert;
        }
        // A state that could not be read gives no record count to trust;
        // the user learns why nothing was read.
        if (m_geraet.LeseLoggerzustand() <= 0 || m_geraet.Info_Datensaetze <= 0) {
            if (m_geraet.ZustandFehler)
                Warnen(LadeText(704) + QStringLiteral(": ") + m_geraet.Logger().zustand);
            return Ergebnis::Unveraendert;
        }
    }

    // What the recording says of the chosen channels is settled before the
    // first record is asked for.
    std::vector<Kanaldaten> aufzeichnung;
    // Only multi-recording loggers are asked for each recording's channel descriptions; a failure
    // here still leaves the data set untouched.
    if (m_geraet.LoggerMehrfach && !KanaldatenLesen(auswahl, aufzeichnung))
        return Ergebnis::Unveraendert;

    // The new data set.
    const int32_t N = m_geraet.Info_Datensaetze;
    // The previous set is moved aside so its comment and captions can be carried into the new one.
    Messdaten vorher = std::move(m_daten);
    m_daten = Messdaten{};
    Sanduhrzeit sanduhr;
    const int16_t K = int16_t(auswahl.size());
    // One data channel for each chosen channel, plus one when there are L-Ids.
    m_daten.Anlegen(int16_t(K + lids.kanaele), N);
    // Geraetekanaele is filled only for a subset, so an empty list means all instrument channels.
    if (int(auswahl.size()) < m_geraet.GeraeteKanalzahl)
        m_daten.Geraetekanaele = auswahl;
    m_daten.LoggerdatenStart = m_geraet.Info_Start;
    m_daten.LoggerdatenStopp = m_geraet.Info_Stopp;
    m_daten.DatenZyklisch = m_geraet.LoggerZyklisch;
    m_daten.DatenZykluszeit = m_geraet.LoggerZykluszeit;
    m_daten.ZusLoggerKanaele = lids.kanaele;
    m_daten.LoggerLIDZahl = lids.zahl;
    m_daten.LoggerLIDLaenge = lids.laenge;
    m_daten.LIDTexte = lids.texte;
    m_daten.Kommentar = vorher.Kommentar;

    const bool gelesen = m_daten.DatenZyklisch ? ZyklischLesen(auswahl) : ManuellLesen(auswahl, lids.kanaele);
    // A failed read empties the data set but keeps the user's comment, and
    // AngekuendigteDatensaetze is set to 0.
    if (!gelesen) {
        AngekuendigteDatensaetze = 0;
        const QString kommentar = m_daten.Kommentar;
        m_daten.Leeren();
        m_daten.Kommentar = kommentar;
        return Ergebnis::Geleert;
    }
    // Only a set that still holds channels has captions worth keeping.
    AngekuendigteDatensaetze = N;
    // Fresh captions are built when no data set was shown, the previous one was empty, the logger
    // holds several recordings, or a different channel subset was read.
    Kanalbeschreibungen(auswahl, aufzeichnung, vorher,
                        !datenVorhanden || vorher.Leer() || m_geraet.LoggerMehrfach
                            || vorher.Geraetekanaele != m_daten.Geraetekanaele);
    BerechneDezimalFormate(m_daten);
    if (m_geraet.LoggerMehrfach) {
        m_geraet.DatenAusAufzeichnung = true;
        // Kuerzen may have lowered Info_Datensaetze; for a multi-recording logger it is set back
        // to the recording's full count.
        m_geraet.Info_Datensaetze = N;
        Dialoge().Signalton();
    }
    return Ergebnis::Gelesen;
}

QString Loggerauslesung::Unvollstaendig() const
{
    // Empty when the set is empty or every announced record was read; otherwise it reports, for
    // example, 2160 of 5000.
    if (m_daten.Leer() || m_daten.Datensaetze() >= AngekuendigteDatensaetze)
        return {};
    return LadeText(995).arg(m_daten.Datensaetze()).arg(AngekuendigteDatensaetze);
}

const std::vector<Loggerauslesung::Aufzeichnung>& Loggerauslesung::AufzeichnungslisteLesen()
{
    // A valid list is returned without touching the bus.
    if (m_geraet.AufzeichnungslisteGueltig)
        return m_liste;
    Sanduhrzeit sanduhr;
    m_liste.clear();
    m_geraet.LeseLoggerzustand();
    if (m_geraet.LoggerMehrfachAufzeichnungen <= 0)
        return m_liste;
    // Marked valid before the loop; any row that fails clears the flag again, so the next call
    // rereads the whole list.
    m_geraet.AufzeichnungslisteGueltig = true;
    for (int i = 1; i <= m_geraet.LoggerMehrfachAufzeichnungen; ++i) {
        Aufzeichnung zeile;
        Austauschblock block;
        block.SetzeR(i - 1);
        // Each row selects its recording first, so after the loop the instrument has the last
        // recording selected.
        int16_t rc = QLTransmit(m_geraet.Basisadresse, F_AufzeichnungWaehlen, block);
        if (rc >= 0) {
            block.SetzeR(3);
            rc = QLTransmit(m_geraet.Basisadresse, F_AufzeichnungInfo, block);
        }
        if (rc < 0) {
            Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, FehlerText(rc));
            m_geraet.AufzeichnungslisteGueltig = false;
        } else if (Info info; !Aufzeichnungsinfo(block, info)) {
            Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, m_geraet.Pruefung.Text());
            // Cleared after a bad row, so the next row's message is its own.
            m_geraet.Pruefung.Zuruecksetzen();
            m_geraet.AufzeichnungslisteGueltig = false;
        } else {
            const double letzter = block.b[1];
            // The number is padded to two digits: 3 gives "03".
            zeile.nummer = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
            zeile.datensaetze = QString::number(info.datensaetze);
            // The first record's date is derived from the last one, as in LeseLoggerFileInfo.
            zeile.erster = AllgemeinesDatum(letzter - double(info.datensaetze - 1) * info.intervall / kSekundenProTag);
            zeile.letzter = AllgemeinesDatum(letzter);
            zeile.intervall = IntervallText(info.intervall);
        }
        // A row that failed is still pushed, empty, so row i-1 always belongs to recording i.
        m_liste.push_back(zeile);
    }
    return m_liste;
}

QString Loggerauslesung::LoggerMehrfachAufzeichnungsElement(int16_t i)
{
    // i is 0-based and shown 1-based; an index out of range, or no base address, gives "-".
    if (i >= m_geraet.LoggerMehrfachAufzeichnungen || i < 0 || m_geraet.Basisadresse == 0)
        return QStringLiteral("-");
    const QString praefix = LadeText(939) + QLatin1Char(' ') + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'))
                            + QStringLiteral(": ");
    // A valid list has every row filled, so its dates can be used without asking the instrument.
    if (m_geraet.AufzeichnungslisteGueltig && std::size_t(i) < m_liste.size())
        return praefix + m_liste[std::size_t(i)].erster + QStringLiteral(" ... ") + m_liste[std::size_t(i)].letzter;
    Austauschblock block;
    block.SetzeR(i);
    const int16_t rc = QLTransmit(m_geraet.Basisadresse, F_AufzeichnungWaehlen, block);
    if (rc < 0) {
        Dialoge().Meldung(Meldungsart::Warnung, m_geraet.Titel, FehlerText(rc));
        return QStringLiteral("-");
    }
    block.SetzeR(3);
    Info info;
    m_geraet.Pruefung.Zuruecksetzen();
    // A failed info request or an implausible answer gives "-" with no message, unlike a failed
    // selection.
    if (QLTransmit(m_geraet.Basisadresse, F_AufzeichnungInfo, block) < 0 || !Aufzeichnungsinfo(block, info))
        return QStringLiteral("-");
    const double letzter = block.b[1];
    const double erster = letzter - double(info.datensaetze - 1) * info.intervall / kSekundenProTag;
    return praefix + AllgemeinesDatum(erster) + QStringLiteral(" ... ") + AllgemeinesDatum(letzter);
}

} // namespace kovra
