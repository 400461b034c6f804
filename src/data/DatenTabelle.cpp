/*
 * Presents a Messdaten set as a Qt table model and turns a range of records into clipboard text.
 * The model keeps a pointer to the data set and the row count the views were told of: Setzen
 * resets that count, Angehaengt extends it by inserting rows, and data and headerData format cells
 * only when asked, through Zelle and the two Kopfzeile methods. Columns 0 to 2 are record number,
 * date and time, and column 3 on maps to channel 1 on. ZwischenablageText builds the copy cell by
 * cell through the model, or, for a one-byte decimal separator, as UTF-8 lines made with the
 * export's writers.
 */
#include "data/DatenTabelle.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "data/Blockspeicher.h"
#include "data/Exportzeilen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

namespace kovra {
namespace {

// Record number, date and time come before the first channel, so column c shows channel c - 2:
// column 3 is channel 1.
constexpr int kFesteSpalten = 3;

// Decimals of a format text, counted after its first point: "0.00" has the point at index 1 of 4
// characters, giving 4 - 1 - 1 = 2; a format without a point gives 0.
int Stellen(const QString& format)
{
    const qsizetype punkt = format.indexOf(QLatin1Char('.'));
    return punkt < 0 ? 0 : int(format.size() - punkt - 1);
}

} // namespace

DatenTabelle::DatenTabelle(QObject* parent) : QAbstractTableModel(parent)
{
    // The date and time formats are taken once from the system locale and reused for every date
    // and time cell.
    m_datumsformat = KurzesDatumsformat(m_locale);
    m_zeitformat = LangesZeitformat(m_locale);
}

void DatenTabelle::Setzen(const Messdaten* daten)
{
    // A full reset makes the views drop every row they know; m_zeilen follows the new set, and 0
    // for a null set.
    beginResetModel();
    m_daten = daten;
    m_zeilen = daten ? daten->Datensaetze() : 0;
    endResetModel();
}

void DatenTabelle::Angehaengt(int32_t vorher)
{
    // Only growth from the row count the views already know becomes an insert; a null set, no
    // growth, or a vorher other than m_zeilen falls back to a full reset. Example: m_zeilen and
    // vorher are 100 and the set now has 120 records, so rows 100 to 119 are inserted, showing
    // records 101 to 120.
    if (!m_daten || m_daten->Datensaetze() <= vorher || vorher != m_zeilen)
        return Setzen(m_daten);
    beginInsertRows(QModelIndex(), vorher, m_daten->Datensaetze() - 1);
    m_zeilen = m_daten->Datensaetze();
    endInsertRows();
}

int DatenTabelle::rowCount(const QModelIndex& parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() || !m_daten ? 0 : m_zeilen;
}

int DatenTabelle::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_daten ? 0 : kFesteSpalten + m_daten->DatenKanalzahl();
}

QString DatenTabelle::Kopfzeile0(int spalte) const
{
    switch (spalte) {
    case 0: return LadeText(908);
    case 1: return LadeText(909);
    case 2: return LadeText(910);
    default: break;
    }
    // Columns after the fixed three name channel k; a k beyond the channel count gives an empty
    // caption.
    const int k = spalte - kFesteSpalten + 1;
    if (!m_daten || k > m_daten->DatenKanalzahl())
        return {};
    if (m_daten->IstLIdKanal(k))
        return LadeText(956);
    return m_daten->DatenMessart.value(k - 1);
}

QString DatenTabelle::Kopfzeile1(int spalte) const
{
    const int k = spalte - kFesteSpalten + 1;
    if (!m_daten || spalte < kFesteSpalten || k > m_daten->DatenKanalzahl() || m_daten->IstLIdKanal(k))
        return {};
    // A missing unit counts as one blank, and a blank or empty unit leaves the cell empty instead
    // of showing "[ ]"; "mV" gives "[mV]".
    const QString einheit = m_daten->DatenEinheit.value(k - 1, QStringLiteral(" "));
    return einheit == QLatin1String(" ") || einheit.isEmpty() ? QString()
                                                              : QLatin1Char('[') + einheit + QLatin1Char(']');
}

QString DatenTabelle::Zelle(int32_t i, int spalte) const
{
    switch (spalte) {
    case 0: return QString::number(i);
    case 1: return m_locale.toString(Datum::ZuQDateTime(m_daten->Daten_T(i)).date(), m_datumsformat);
    case 2: return m_locale.toString(Datum::ZuQDateTime(m_daten->Daten_T(i)).time(), m_zeitformat);
    default: break;
    }
    const int k = spalte - kFesteSpalten + 1;
    // L-Id numbers, error codes and plain values all come from the same channel array, so the
    // value is read before its kind is decided.
    const double wert = m_daten->Daten_Y(k, i);
    if (m_daten->IstLIdKanal(k))
        return m_daten->ZusLoggerKanal1Text(int(std::lround(wert)));
    // Values at or above kFehlerwertBasis are error codes of the bus layer and are shown as
    // messages in the program's DLL language.
    if (wert >= quorlink::kFehlerwertBasis)
        return quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache);
    // Any other value gets as many decimals as the channel's format text has after its point.
    return FormatDezimal(wert, Stellen(m_daten->DezimalFormat.value(k - 1)));
}

QVariant DatenTabelle::data(const QModelIndex& index, int role) const
{
    if (!m_daten || !index.isValid())
        return {};
    // Model rows are 0-based and records 1-based: row 0 shows record 1.
    if (role == Qt::DisplayRole)
        return Zelle(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole) {
        // Numbers line up on the right; dates, times and L-Id texts read from the left.
        const bool text = index.column() == 1 || index.column() == 2
                          || m_daten->IstLIdKanal(index.column() - kFesteSpalten + 1);
        return int((text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }
    return {};
}

QVariant DatenTabelle::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Both header rows share one section, separated by a line break; columns 0 to 2 have an empty
    // second row.
    return Kopfzeile0(section) + QLatin1Char('\n') + Kopfzeile1(section);
}

namespace {

// True when no byte has its high bit set. All bytes are ORed together, eight at a time through
// memcpy, which needs no alignment, and the rest one by one; a single 0xC3 byte anywhere leaves
// 0x80 in its lane of the result.
bool NurAscii(QByteArrayView bytes)
{
    // Eight bytes at a time: a loop without a branch per byte.
    uint64_t oder = 0;
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t wort;
        std::memcpy(&wort, bytes.data() + i, 8);
        oder |= wort;
    }
    for (; i < bytes.size(); ++i)
        oder |= uint8_t(bytes[i]);
    return (oder & 0x8080808080808080u) == 0;
}

// The head of a copy: both header lines, each cell followed by TAB.
void ZwischenablageKopf(QString& text, const DatenTabelle& tabelle, int spalten)
{
    // Caption row, CR, then unit row; each record line starts with its own CR, so the last line
    // ends without one.
    for (int s = 0; s < spalten; ++s)
        text += tabelle.Kopfzeile0(s) + QLatin1Char('\t');
    text += QLatin1Char('\r');
    for (int s = 0; s < spalten; ++s)
        text += tabelle.Kopfzeile1(s) + QLatin1Char('\t');
}

// The cells the general way, through the table's texts: for a decimal
// separator that is not one byte.
QString ZwischenablageAllgemein(const DatenTabelle& tabelle, int32_t von, int32_t bis,
                                const std::function<bool(int prozent)>& weiter)
{
    const Messdaten& d = *tabelle.Daten();
    const int spalten = kFesteSpalten + d.DatenKanalzahl();
    QString text;
    // A rough guess of ten characters per cell for the records plus the header lines, so the text
    // does not grow step by step.
    text.reserve(qsizetype(bis - von + 3) * spalten * 10);
    ZwischenablageKopf(text, tabelle, spalten);
    // The decimals of each channel are worked out once, not once per cell.
    std::vector<int> stellen;
    for (int k = 1; k <= d.DatenKanalzahl(); ++k)
        stellen.push_back(Stellen(d.DezimalFormat.value(k - 1)));
    const int32_t anzahl = bis - von + 1;
    for (int32_t i = von; i <= bis; ++i) {
        text += QLatin1Char('\r');
        char nummer[16];
        // to_chars writes the record number into the local buffer and its end pointer gives the
        // length; an int32 needs at most eleven characters.
        text += QLatin1StringView(nummer, std::to_chars(nummer, nummer + sizeof nummer, i).ptr);
        text += QLatin1Char('\t');
        text += tabelle.Zelle(i, 1) + QLatin1Char('\t') + tabelle.Zelle(i, 2) + QLatin1Char('\t');
        for (int k = 1; k <= d.DatenKanalzahl(); ++k) {
            const double wert = d.Daten_Y(k, i);
            // Error codes become messages except in the L-Id channel, where the value is written
            // as a number like any other.
            if (quorlink::IstFehlerwert(wert) && !d.IstLIdKanal(k))
                text += quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache);
            else
                FormatDezimalAnhaengen(text, wert, stellen[std::size_t(k - 1)]);
            text += QLatin1Char('\t');
        }
        // Every 100 records `weiter` gets the share done, computed in 64 bits because 30,000,000
        // records times 100 would exceed int32. A false answer ends the loop and the text made so
        // far is returned.
        const int32_t fertig = i - von + 1;
        if (weiter && fertig % 100 == 0 && !weiter(int(std::min<int64_t>(100, int64_t(fertig) * 100 / anzahl))))
            break;
    }
    return text;
}

} // namespace

QString ZwischenablageText(const DatenTabelle& tabelle, int32_t von, int32_t bis,
                           const std::function<bool(int prozent)>& weiter)
{
    // A selection made upward arrives with von after bis; the swap makes the range ascending.
    if (von > bis)
        std::swap(von, bis);
    const QChar punkt = SystemDezimalzeichen();
    // The fast writers take the separator as a single char, so a separator outside ASCII goes cell
    // by cell through the table.
    if (punkt.unicode() >= 0x80)
        return ZwischenablageAllgemein(tabelle, von, bis, weiter);

    // The fast way: the lines as UTF-8 bytes with the writers of the export.
    const Messdaten& d = *tabelle.Daten();
    const int K = d.DatenKanalzahl();
    const char dezimal = char(punkt.unicode());
    std::vector<int32_t> stellen;
    std::vector<const double*> kanaele;
    for (int k = 1; k <= K; ++k) {
        stellen.push_back(Stellen(d.DezimalFormat.value(k - 1)));
        // Each channel's values are reached by pointer, indexed below by record - 1.
        kanaele.push_back(d.Kanal(k));
    }
    Zeittexte zeiten(tabelle.Locale(), tabelle.Datumsformat(), tabelle.Zeitformat(), true);
    Fehlertexte fehlertexte(true, false);
    const int32_t anzahl = bis - von + 1;

    QString text;
    ZwischenablageKopf(text, tabelle, K + kFesteSpalten);
    // Room for the usual lines, in large pages: the first touch of 100 MB
    // would otherwise cost 25,000 page faults.
    text.reserve(text.size() + qsizetype(anzahl) * (24 + 12 * K));
    GrosseSeitenErbitten(text.data() + text.size(), std::size_t(text.capacity() - text.size()) * sizeof(QChar));
    // Lines are made in a small byte buffer that stays in the cache and are
    // widened into the text a few thousand at a time; plain ASCII, as numbers
    // and most date formats make it, in one pass.
    QByteArray zeilen;
    const auto uebernehmen = [&] {
        // Pure ASCII needs no decoding and is widened byte for byte as Latin-1; anything else is
        // decoded as UTF-8.
        if (NurAscii(zeilen))
            text += QLatin1StringView(zeilen);
        else
            text += QString::fromUtf8(zeilen);
        zeilen.resize(0);
    };
    // The buffer is handed over to the text once it holds 2^18 = 262,144 bytes.
    constexpr qsizetype kStueck = qsizetype(1) << 18;
    for (int32_t i = von; i <= bis; ++i) {
        {
            // The Zeilenpuffer lives for one record only; its scope closes before zeilen is
            // measured below.
            Zeilenpuffer s(zeilen);
            const std::size_t r = std::size_t(i - 1);
            // Room for CR, at most eleven characters of an int32 record number and a TAB.
            s.Platz(16);
            *s.p++ = '\r';
            s.p = std::to_chars(s.p, s.p + 12, i).ptr;
            *s.p++ = '\t';
            const double datum = d.Daten_T(i);
            // When Setzen accepts the date, the prepared day and time texts are copied; otherwise
            // TagLangsam and ZeitLangsam make them for that date.
            if (zeiten.Setzen(datum)) {
                s.Bytes(zeiten.Tag());
                s.Platz(1);
                *s.p++ = '\t';
                s.Bytes(zeiten.Zeit());
            } else {
                s.Bytes(zeiten.TagLangsam(datum));
                s.Platz(1);
                *s.p++ = '\t';
                s.Bytes(zeiten.ZeitLangsam(datum));
            }
            s.Platz(1);
            *s.p++ = '\t';
            for (int k = 0; k < K; ++k) {
                // r is the 0-based index of record i in the channel array.
                const double wert = kanaele[std::size_t(k)][r];
                if (quorlink::IstFehlerwert(wert) && !d.IstLIdKanal(k + 1)) {
                    s.Bytes(fehlertexte.Text(wert));
                } else {
                    s.Platz(kZahlPlatz + 1);
                    if (char* ende = FestZahlSchreiben(s.p, wert, stellen[std::size_t(k)], dezimal)) {
                        s.p = ende;
                    } else {
                        // Beyond 2^30, not finite or with more than 6
                        // decimals: the table's own formatting.
                        QString zahl;
                        FormatDezimalAnhaengen(zahl, wert, stellen[std::size_t(k)]);
                        s.Bytes(zahl.toUtf8());
                    }
                }
                s.Platz(1);
                *s.p++ = '\t';
            }
        }
        if (zeilen.size() >= kStueck)
            uebernehmen();
        const int32_t fertig = i - von + 1;
        if (weiter && fertig % 100 == 0 && !weiter(int(std::min<int64_t>(100, int64_t(fertig) * 100 / anzahl))))
            break;
    }
    // What is left in the buffer, also after a stop by `weiter`, is added before the text is
    // returned.
    uebernehmen();
    return text;
}

} // namespace kovra
