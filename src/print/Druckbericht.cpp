/*
 * Checks the print dialog's margins and date and time range, wraps text, and draws the table and
 * diagram reports in millimetres through Druckflaeche, which converts to device pixels measured
 * from the paper's corner. Each report begins a QPainter on the device, builds one Druckflaeche on
 * it, and draws each page's frame with Header, which returns the band between header rule and
 * footer. ReportTabelle fills that band with ruled blocks of records, side by side and then page
 * by page. ReportDiagramm draws one block per source window and gives the rest of the page to the
 * chart callback. Progress and error messages go through the user dialogs.
 */
#include "print/Druckbericht.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kovra {
namespace {

// Limit on the lines Umbrechen keeps, both after splitting at breaks and in its result.
constexpr int kMaxZeilen = 50;
// Run-time error number of a printer that cannot be used.
constexpr int kFehlerDrucker = 482;
// Values above this are instrument error codes.
constexpr double kFehlerwertGrenze = 99999999.0;
// Source windows and channels per source the diagram report keeps.
constexpr std::size_t kMaxQuellen = 21;
// Room the chart keeps below the source blocks, in millimetres.
constexpr double kDiagrammMindesthoehe = 100;

// Digits after the first point of a number format: "0.00" gives 2, "0" gives 0.
int Stellen(const QString& format)
{
    const qsizetype punkt = format.indexOf(QLatin1Char('.'));
    return punkt < 0 ? 0 : int(format.size() - punkt - 1);
}

// Only trailing blanks go; tabs and line breaks stay, so "ab  " becomes "ab".
QString OhneEndleerzeichen(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' '))
        --n;
    return text.left(n);
}

// A date as the boxes hold it: DatumText's order and separator first, then
// the locale's short format.
QDate LiesDatum(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    const QStringList teile = t.split(Zustand().Datumstrenner);
    if (teile.size() == 3) {
        int tmj[3] = {0, 0, 0};                                          // day, month, year
        const int reihenfolge[3][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}}; // field of part 0..2
        bool alleOk = true;
        // A Datumsreihenfolge outside 0..2 is read as order 1 (day, month, year); order 0 reads
        // month, day, year and order 2 reads year, month, day.
        const auto& r = reihenfolge[Zustand().Datumsreihenfolge >= 0 && Zustand().Datumsreihenfolge <= 2
                                        ? Zustand().Datumsreihenfolge
                                        : 1];
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            tmj[r[i]] = teile[i].trimmed().toInt(&ok);
            alleOk = alleOk && ok;
        }
        if (alleOk) {
            // QDate rejects impossible parts such as month 13, and the text then goes to the
            // locale formats below.
            const QDate d(tmj[2], tmj[1], tmj[0]);
            if (d.isValid())
                return d;
        }
    }
    // The program's short format first, then Qt's short format for the locale.
    QDate d = locale.toDate(t, KurzesDatumsformat(locale));
    if (!d.isValid())
        d = locale.toDate(t, QLocale::ShortFormat);
    return d;
}

QTime LiesZeit(const QString& text, const QLocale& locale)
{
    const QString t = text.trimmed();
    // The first format that gives a valid time wins; if none does, the invalid time makes
    // PruefeBereich report text 716.
    for (const QString& format : {LangesZeitformat(locale), locale.timeFormat(QLocale::ShortFormat),
                                  QStringLiteral("H:mm:ss"), QStringLiteral("H:mm")}) {
        const QTime zeit = locale.toTime(t, format);
        if (zeit.isValid())
            return zeit;
    }
    return {};
}

double Tageszahl(const QDate& datum)
{
    // The day number of midnight UTC on that date, which a time of day is added to in days.
    return Datum::AusQDateTime(QDateTime(datum, QTime(0, 0), Qt::UTC));
}

} // namespace

QFont Schrift(Druckschrift art)
{
    QFont f;
    switch (art) {
    case Druckschrift::Titel:
        f = QFont(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(12);
        f.setBold(true);
        break;
    case Druckschrift::Allgemein:
    case Druckschrift::Tabelle:
        f = QFont(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(8);
        break;
    case Druckschrift::Kommentar:
        f = QFont(QStringLiteral("Liberation Mono"));
        f.setStyleHint(QFont::TypeWriter);
        f.setPointSizeF(8);
        break;
    }
    return f;
}

// --- Checks ----------------------------------------------------------------------------

double RandFuerLayout(const QString& text)
{
    // The leading number only, always read with a point, so "12.6 mm" gives 13, "2.5" gives 2 and
    // text without a number gives 0.
    static const QRegularExpression zahl(QStringLiteral("^\\s*([-+]?(\\d+\\.?\\d*|\\.\\d+))"));
    const auto treffer = zahl.match(text);
    if (!treffer.hasMatch())
        return 0;
    return std::nearbyint(treffer.captured(1).toDouble());
}

Randpruefung PruefeRaender(const QString (&raender)[4], QSizeF seiteMm, const QLocale& locale)
{
    // Every margin must parse in the locale's format and be at least 0; !(wert >= 0) also rejects
    // NaN. The first failing field is returned with text 711.
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const double wert = locale.toDouble(raender[i].trimmed(), &ok);
        if (!ok || !(wert >= 0))
            return {Randfeld(i), 711};
    }
    const double oben = RandFuerLayout(raender[0]), unten = RandFuerLayout(raender[1]);
    const double links = RandFuerLayout(raender[2]), rechts = RandFuerLayout(raender[3]);
    // Both sides together must leave more than 10 mm: on a 210 mm wide page, left plus right must
    // stay below 200. Focus goes to the right margin, or to the top one for the height.
    if (!(links + rechts < seiteMm.width() - 10))
        return {Randfeld::Rechts, 712};
    if (!(oben + unten < seiteMm.height() - 10))
        return {Randfeld::Oben, 712};
    return {};
}

Bereichspruefung PruefeBereich(const QString& startDatum, const QString& startZeit, const QString& stoppDatum,
                               const QString& stoppZeit, const Messdaten& daten, const QLocale& locale)
{
    Bereichspruefung p;
    // Fills the error fields of p and returns a copy, so each check ends in one return.
    const auto fehler = [&p](Bereichsfeld feld, Meldungsart art, const QString& text) {
        p.feld = feld;
        p.art = art;
        p.text = text;
        return p;
    };
    // Times are checked before dates, and start before stop; only the first failure is reported.
    const QTime t1 = LiesZeit(startZeit, locale);
    if (!t1.isValid())
        return fehler(Bereichsfeld::StartZeit, Meldungsart::Warnung, LadeText(716));
    const QTime t2 = LiesZeit(stoppZeit, locale);
    if (!t2.isValid())
        return fehler(Bereichsfeld::StoppZeit, Meldungsart::Warnung, LadeText(716));
    const QDate d1 = LiesDatum(startDatum, locale);
    if (!d1.isValid())
        return fehler(Bereichsfeld::StartDatum, Meldungsart::Warnung, LadeText(715));
    const QDate d2 = LiesDatum(stoppDatum, locale);
    if (!d2.isValid())
        return fehler(Bereichsfeld::StoppDatum, Meldungsart::Warnung, LadeText(715));
    // The earliest date an instrument clock holds.
    const QDate grenze(1980, 1, 1);
    // The message starts with the text as typed, trimmed.
    if (d1 < grenze)
        return fehler(Bereichsfeld::StartDatum, Meldungsart::Warnung,
                      startDatum.trimmed() + QStringLiteral(": ") + LadeText(717));
    if (d2 < grenze)
        return fehler(Bereichsfeld::StoppDatum, Meldungsart::Warnung,
                      stoppDatum.trimmed() + QStringLiteral(": ") + LadeText(717));

    // The boxes name whole seconds and a time stamp may carry a fraction: the
    // range runs from the start of the first second to the end of the last,
    // each as the table shows it (to the millisecond, rounded).
    constexpr double kRand = 0.0005 / 86400.0;
    // Example: start 10:00:00 and stop 10:00:05 give a range from 09:59:59.9995 up to but not
    // including 10:00:05.9995, so a stamp at .9994 after the last second is in and one at .9996 is
    // out.
    const double start = Tageszahl(d1) + t1.msecsSinceStartOfDay() / 86400000.0 - kRand;
    const double ende = Tageszahl(d2) + (t2.msecsSinceStartOfDay() + 1000) / 86400000.0 - kRand;
    // Start and stop in the same second still pass, since the end adds a whole second.
    if (ende <= start)
        return fehler(Bereichsfeld::Keins, Meldungsart::Information, LadeText(713));

    // Records are numbered from 1. The search stops at N, so the start index never passes the last
    // record.
    const int32_t N = daten.Datensaetze();
    int32_t i = 1;
    while (i < N && daten.Daten_T(i) < start)
        ++i;
    // With no records this gives start 1; the check below then leaves stop 0, an empty range.
    p.startIndex = std::min(i, std::max<int32_t>(N, 1));
    // N == 0 is tested first so that no time is read when there are no records.
    if (N == 0 || daten.Daten_T(p.startIndex) >= ende) {
        p.stopIndex = p.startIndex - 1;
        return p;
    }
    int32_t j = p.startIndex;
    // Reads Daten_T(j + 1) only while j < N; the stop index is the last record before the end.
    while (j < N && daten.Daten_T(j + 1) < ende)
        ++j;
    p.stopIndex = j;
    return p;
}

Bereichstexte GanzerBereich(const Messdaten& daten, const QLocale& locale)
{
    // The records themselves: a file may hold start and stop times that
    // leave some of them out. A manual or live recording need not be in
    // time order (the clock was set back, the autumn hour repeated): the
    // earliest and the latest record span them all.
    const bool leer = daten.Datensaetze() == 0;
    // With no records the file's own start and stop times are used, unless Zeiten yields finite
    // times.
    double erster = leer ? daten.LoggerdatenStart : daten.Daten_T(1);
    double letzter = leer ? daten.LoggerdatenStopp : erster;
    // Non-finite times are skipped, and a non-finite start value is replaced by the first finite
    // time: times 5, 3, 8 give 3 and 8.
    for (const double t : daten.Zeiten()) {
        if (!std::isfinite(t))
            continue;
        if (!std::isfinite(erster) || t < erster)
            erster = t;
        if (!std::isfinite(letzter) || t > letzter)
            letzter = t;
    }
    const QString zeitformat = LangesZeitformat(locale);
    return {DatumText(erster), locale.toString(Datum::ZuQDateTime(erster).time(), zeitformat), DatumText(letzter),
            locale.toString(Datum::ZuQDateTime(letzter).time(), zeitformat)};
}

QStringList Umbrechen(const QString& text, double breite, const std::function<double(const QString&)>& textbreite)
{
    // Empty text gives no lines at all, so callers add no height for it.
    if (text.isEmpty())
        return {};
    QString t = text;
    // CRLF first, so that a Windows break becomes one line break and not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList zeilen = t.split(QLatin1Char('\n'));
    if (zeilen.size() > kMaxZeilen)
        zeilen.resize(kMaxZeilen);

    static const QString kTrenner = QStringLiteral(" -,;.");
    QStringList ergebnis;
    for (const QString& zeile : zeilen) {
        // A line narrower than the width stays whole; one exactly as wide is taken whole by the
        // loop below.
        if (textbreite(zeile) < breite) {
            ergebnis << zeile;
            continue;
        }
        QString rest = zeile;
        while (!rest.isEmpty() && ergebnis.size() < kMaxZeilen) {
            if (textbreite(rest) <= breite) {
                ergebnis << rest;
                break;
            }
            // The longest beginning that fits, at least one character.
            qsizetype passt = 1;
            // Grows the piece one character at a time while the next still fits; starting at 1
            // means even a character wider than the line moves the cut on.
            while (passt < rest.size() && textbreite(rest.left(passt + 1)) <= breite)
                ++passt;
            qsizetype schnitt = passt;
            // Looks back from the last character that fits for a separator and cuts after it; "abc
            // def" with room for five characters gives "abc " and "def".
            for (qsizetype k = passt - 1; k > 0; --k) {
                if (kTrenner.contains(rest[k])) {
                    schnitt = k + 1;
                    break;
                }
            }
            ergebnis << rest.left(schnitt);
            rest = rest.mid(schnitt);
        }
        // Lines past the limit are dropped, and so is the rest of a line cut at the limit.
        if (ergebnis.size() >= kMaxZeilen)
            break;
    }
    if (ergebnis.size() > kMaxZeilen)
        ergebnis.resize(kMaxZeilen);
    return ergebnis;
}

// --- Drawing ----------------------------------------------------------------------------

Druckflaeche::Druckflaeche(QPainter& maler, QPagedPaintDevice& geraet, const Druckoptionen& optionen)
    : m_maler(maler), m_geraet(geraet), m_optionen(optionen)
{
    // One resolution for both axes: at 600 dpi a millimetre is about 23.6 pixels.
    const int dpi = geraet.logicalDpiX();
    m_pxProMm = dpi / 25.4;
    const QPageLayout layout = geraet.pageLayout();
    m_seite = layout.fullRect(QPageLayout::Millimeter).size();
    // Painter coordinates start at the printable area; ours at the paper's corner.
    m_ursprung = layout.paintRectPixels(dpi).topLeft();
    // Whole millimetres, as the dialog's layout reading gives them.
    m_rand = {std::nearbyint(optionen.rand.oben), std::nearbyint(optionen.rand.unten),
              std::nearbyint(optionen.rand.links), std::nearbyint(optionen.rand.rechts)};
    m_maler.setRenderHint(QPainter::Antialiasing);
    SetzeLinienbreite(1);
}

void Druckflaeche::SetzeSchrift(Druckschrift art)
{
    // The font is bound to the device so that text is measured and drawn at the printer's
    // resolution.
    m_maler.setFont(QFont(Schrift(art), &m_geraet));
}

void Druckflaeche::SetzeLinienbreite(int breite)
{
    QPen stift(Qt::black);
    // A tenth of a millimetre per step: 1 is 0.1 mm, 2 is 0.2 mm.
    stift.setWidthF(Px(0.1 * breite));
    m_maler.setPen(stift);
}

double Druckflaeche::TextBreite(const QString& text) const
{
    return Mm(QFontMetricsF(m_maler.font(), &m_geraet).horizontalAdvance(text));
}

double Druckflaeche::TextHoehe() const
{
    return Mm(QFontMetricsF(m_maler.font(), &m_geraet).height());
}

void Druckflaeche::Text(double x, double y, const QString& text)
{
    // drawText places the baseline; adding the ascent puts the text's top at y.
    const double oberlaenge = QFontMetricsF(m_maler.font(), &m_geraet).ascent();
    m_maler.drawText(QPointF(Px(x) - m_ursprung.x(), Px(y) + oberlaenge - m_ursprung.y()), text);
}

void Druckflaeche::TextRechts(double x, double y, const QString& text)
{
    Text(x - TextBreite(text), y, text);
}

void Druckflaeche::Linie(double x1, double y1, double x2, double y2)
{
    m_maler.drawLine(QPointF(Px(x1), Px(y1)) - m_ursprung, QPointF(Px(x2), Px(y2)) - m_ursprung);
}

double Druckflaeche::Bild(const QString& datei, double rechts, double y)
{
    const QImage bild(datei);
    if (bild.isNull())
        return 0;
    // The picture's own size; without a stored resolution, a screen's 96 dpi.
    const double xProMm = bild.dotsPerMeterX() > 0 ? bild.dotsPerMeterX() / 1000.0 : 96 / 25.4;
    const double yProMm = bild.dotsPerMeterY() > 0 ? bild.dotsPerMeterY() / 1000.0 : 96 / 25.4;
    const double b = bild.width() / xProMm, h = bild.height() / yProMm;
    m_maler.drawImage(QRectF(QPointF(Px(rechts - b), Px(y)) - m_ursprung, QSizeF(Px(b), Px(h))), bild);
    return h;
}

bool Druckflaeche::NeueSeite()
{
    // False when the device cannot start another page.
    return m_geraet.newPage();
}

Rahmenmasse Header(Druckflaeche& f, const Druckquelle& quelle, int seite, const QDate& heute, const QLocale& locale)
{
    const Druckoptionen& o = f.Optionen();
    const auto breite = [&f](const QString& t) { return f.TextBreite(t); };
    f.SetzeLinienbreite(2);
    // The header is built downward from the top margin: picture, title, then on page 1 the comment
    // and instrument lines, then a rule.
    double y = f.Oben();
    f.SetzeSchrift(Druckschrift::Titel);

    if (o.kopfbild && !o.kopfbildDatei.isEmpty() && QFileInfo::exists(o.kopfbildDatei))
        y += f.Bild(o.kopfbildDatei, f.Rechts(), y);

    QString titel = quelle.titel;
    // The full path is shortened once, to two characters fewer than its length, only when it is
    // wider than the print width; without pfad only the file name is printed.
    if (o.pfad) {
        if (f.TextBreite(titel) > f.DruckBreite())
            titel = PfadGekuerzt(titel, int(titel.size()) - 2);
    } else {
        titel = DateiNameAusPfad(titel);
    }
    f.Text(f.Links(), y, titel);
    y += 1.1 * f.TextHoehe();

    // The comment and the instrument block are printed on page 1 only.
    if (seite == 1 && o.bemerkung) {
        f.SetzeSchrift(Druckschrift::Kommentar);
        const QStringList zeilen = Umbrechen(OhneEndleerzeichen(quelle.kommentar), f.DruckBreite(), breite);
        for (qsizetype i = 0; i < zeilen.size(); ++i)
            f.Text(f.Links(), y + double(i) * f.TextHoehe(), zeilen[i]);
        y += double(zeilen.size()) * f.TextHoehe();
    }

    if (seite == 1 && quelle.instrumentfenster) {
        f.SetzeSchrift(Druckschrift::Allgemein);
        const double h = f.TextHoehe();
        y += 0.5 * h;
        if (o.info) {
            const QString nr = LadeText(919);
            // Values start 3 mm after the label of text 919 in the current font.
            const double tab = f.Links() + f.TextBreite(nr) + 3;
            f.Text(f.Links(), y, nr);
            // Eight upper-case hex digits with leading zeros; 255 prints as 000000FF, and a
            // negative id prints as its unsigned 32-bit pattern.
            f.Text(tab, y, QStringLiteral("%1").arg(uint32_t(quelle.id), 8, 16, QLatin1Char('0')).toUpper());
            y += h;
            // Tens are the major number: 12 gives 1 and 2, so "1.2"; 105 gives "10.5".
            const int ganz = int(std::trunc(quelle.progVersion / 10));
            const QString version = QString::number(ganz) + QLatin1Char('.')
                                    + QString::number(quelle.progVersion - 10.0 * ganz);
            if (!quelle.loggerTyp.trimmed().isEmpty()) {
                f.Text(f.Links(), y, LadeText(918));
                f.Text(tab, y, quelle.loggerTyp + QStringLiteral(" V ") + version);
            } else {
                f.Text(f.Links(), y, LadeText(935));
                f.Text(tab, y, QStringLiteral("V ") + version);
            }
            y += 1.5 * h;
        }
        const QStringList zeilen = Umbrechen(OhneEndleerzeichen(quelle.anzeigebereich), f.DruckBreite(), breite);
        for (qsizetype i = 0; i < zeilen.size(); ++i)
            f.Text(f.Links(), y + double(i) * h, zeilen[i]);
        // A tenth of a line of extra room follows the display range, and nothing is added when it
        // is empty.
        if (!zeilen.isEmpty())
            y += (double(zeilen.size()) + 0.1) * h;
    }

    y += 0.5 * f.TextHoehe();
    f.Linie(f.Links(), y, f.Rechts(), y);
    f.SetzeSchrift(Druckschrift::Allgemein);
    Rahmenmasse m;
    // The report area starts just below the bold rule; each report relies on this value.
    m.headerEndeY = y + 0.01;

    // The footer is built upward from 1 mm above the bottom margin: print date with its rule, then
    // the picture above them.
    y = f.Oben() + f.DruckHoehe() - 1;
    if (o.druckdatum) {
        y -= 2 * f.TextHoehe();
        f.TextRechts(f.Rechts(), y,
                     LadeText(947) + QStringLiteral(": ") + locale.toString(heute, KurzesDatumsformat(locale)));
        y -= 0.4 * f.TextHoehe();
        f.Linie(f.Links(), y, f.Rechts(), y);
    }
    if (o.fussbild && !o.fussbildDatei.isEmpty() && QFileInfo::exists(o.fussbildDatei)) {
        const QImage bild(o.fussbildDatei);
        if (!bild.isNull()) {
            // The same height as Bild works out, so the picture's bottom meets the date's rule or
            // the starting line.
            const double yProMm = bild.dotsPerMeterY() > 0 ? bild.dotsPerMeterY() / 1000.0 : 96 / 25.4;
            y -= bild.height() / yProMm;
            f.Bild(o.fussbildDatei, f.Rechts(), y);
        }
    }
    // Without a date or picture this stays 1 mm above the bottom margin.
    m.footerAnfangY = y;
    return m;
}

void Seitenzahl(Druckflaeche& f, int seite)
{
    f.SetzeSchrift(Druckschrift::Allgemein);
    // One line above the bottom margin, right-aligned, in the general font.
    f.TextRechts(f.Rechts(), f.Unten() - f.TextHoehe(), LadeText(948) + QStringLiteral("  ") + QString::number(seite));
}

bool ReportTabelle(QPagedPaintDevice& ziel, const Druckoptionen& optionen, const Druckquelle& quelle,
                   const Messdaten& daten, int32_t start, int32_t stop, const QLocale& locale)
{
    Sanduhrzeit sanduhr;
    std::unique_ptr<Fortschritt> fenster = Dialoge().ZeigeFortschritt(LadeText(28));
    fenster->SetzeWert(0);

    QPainter maler;
    // Without a painter the progress window is closed before the warning with error 482 is shown.
    if (!maler.begin(&ziel)) {
        fenster.reset();
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(4) + QStringLiteral(": ") + quelle.titel,
                          Zustand().FehlerPraefix + QLatin1Char(' ') + QString::number(kFehlerDrucker)
                              + QStringLiteral(": ") + LadeText(1029));
        return false;
    }
    Druckflaeche f(maler, ziel, optionen);
    const QDate heute = QDate::currentDate();
    const QString datumsformat = KurzesDatumsformat(locale), zeitformat = LangesZeitformat(locale);
    const int K = daten.DatenKanalzahl();
    // At least 1, so the progress division never divides by zero, even for an empty range.
    const int32_t gesamt = std::max<int32_t>(stop - start + 1, 1);

    int seite = 1;
    int32_t r = start;
    double x = f.Links();
    bool rahmen = false;
    Rahmenmasse m;
    // Each pass builds one block of records for the page height and places it to the right of the
    // last block, or rewinds and starts a new page when it does not fit.
    for (;;) {
        // The frame is the same for every block of a page: drawn once.
        if (!rahmen) {
            m = Header(f, quelle, seite, heute, locale);
            rahmen = true;
        }
        f.SetzeSchrift(Druckschrift::Tabelle);
        f.SetzeLinienbreite(1);
        const double h = f.TextHoehe() + 1;
        // Rows that fit the band: 250 mm at 4.5 mm a row gives 56, so two heading rows and 53
        // records.
        const int n = int(std::lround((m.footerAnfangY - m.headerEndeY) / h));

        std::vector<QStringList> zeilen;
        // Heading rows: date and time labels, then each channel's measurement type and its unit in
        // brackets; value() yields empty text for a channel without an entry.
        QStringList kopf{LadeText(909), LadeText(910)}, einheit{QString(), QString()};
        for (int k = 1; k <= K; ++k) {
            kopf << daten.DatenMessart.value(k - 1);
            einheit << QLatin1Char('[') + daten.DatenEinheit.value(k - 1) + QLatin1Char(']');
        }
        zeilen.push_back(kopf);
        zeilen.push_back(einheit);
        const int32_t erster = r;
        // A page too short for any record still takes one, so the report ends.
        while (r <= stop && (int(zeilen.size()) + 1 < n || r == erster)) {
            const QDateTime zeit = Datum::ZuQDateTime(daten.Daten_T(r));
            QStringList z{locale.toString(zeit.date(), datumsformat), locale.toString(zeit.time(), zeitformat)};
            for (int k = 1; k <= K; ++k) {
                const double wert = daten.Daten_Y(k, r);
                // Values above the limit are error codes shown as the instrument library's text;
                // others use the decimal places of the channel's format.
                z << (wert > kFehlerwertGrenze ? quorlink::GetErrorMessageFL(wert, Zustand().DLLSprache)
                                               : FormatDezimal(wert, Stellen(daten.DezimalFormat.value(k - 1))));
            }
            zeilen.push_back(z);
            ++r;
        }
        // 64-bit product against overflow: 50 of 200 records gives 25.
        fenster->SetzeWert(int(std::min<qint64>(100, qint64(r - start) * 100 / gesamt)));

        // a[j] is the right edge of column j from the block's left, each column 2 mm wider than
        // its widest text: widths 20, 15 and 10 give 22, 39 and 51.
        std::vector<double> a(std::size_t(K) + 3, 0.0);
        for (int j = 1; j <= K + 2; ++j) {
            double w = 0;
            for (const QStringList& z : zeilen)
                w = std::max(w, f.TextBreite(z[j - 1]));
            a[std::size_t(j)] = a[std::size_t(j) - 1] + 2 + w;
        }
        const double rechts = x + a[std::size_t(K) + 2] + 2;
        // A block that is too wide but not first on the page goes to a new page and is rebuilt
        // from its first record; the first block on a page is drawn even when too wide, so the
        // loop always advances.
        if (x + a[std::size_t(K) + 2] + 6 > f.DruckBreite() && x != f.Links()) {
            Seitenzahl(f, seite);
            f.NeueSeite();
            ++seite;
            x = f.Links();
            r = erster;
            rahmen = false;
            continue;
        }

        const double oben = m.headerEndeY;
        // The top rule runs from the left margin, across all blocks drawn so far on the page.
        f.Linie(f.Links(), oben, rechts, oben);
        for (std::size_t l = 1; l <= zeilen.size(); ++l) {
            const double y = oben + double(l - 1) * h + 0.5;
            for (int j = 1; j <= K + 2; ++j) {
                const QString& text = zeilen[l - 1][j - 1];
                // Date and time are left-aligned 2 mm after the column's left edge; values are
                // right-aligned at the column's right edge.
                if (j <= 2)
                    f.Text(x + a[std::size_t(j) - 1] + 2, y, text);
                else
                    f.TextRechts(x + a[std::size_t(j)], y, text);
            }
            // No rule between the type and unit rows, so both headings form one box; the verticals
            // are only the block's outer edges.
            if (l >= 2)
                f.Linie(x, oben + double(l) * h, rechts, oben + double(l) * h);
            f.Linie(x, oben + double(l - 1) * h, x, oben + double(l) * h);
            f.Linie(rechts, oben + double(l - 1) * h, rechts, oben + double(l) * h);
        }
        // The next block starts at this one's right edge, so the two share a line.
        x = rechts;
        if (r > stop) {
            Seitenzahl(f, seite);
            break;
        }
    }
    maler.end();
    return true;
}

std::vector<Kurvenquelle> KurvenquellenSammeln(const std::vector<Diagrammserie>& serien)
{
    std::vector<Kurvenquelle> quellen;
    for (const Diagrammserie& s : serien) {
        // Slots are matched by number; a slot not yet seen is dropped with all its series once 21
        // are collected.
        auto it = std::find_if(quellen.begin(), quellen.end(),
                               [&s](const Kurvenquelle& q) { return q.modul == s.modul; });
        if (it == quellen.end()) {
            if (quellen.size() >= kMaxQuellen)
                continue;
            quellen.push_back({s.modul, {}});
            // push_back may move the elements, so the iterator is taken again from the new end.
            it = quellen.end() - 1;
        }
        // Channels stay distinct within a slot: series (2,1), (3,1), (2,1), (2,4) give slot 2 with
        // 1 and 4, then slot 3 with 1.
        if (it->kanaele.size() < kMaxQuellen
            && std::find(it->kanaele.begin(), it->kanaele.end(), s.kanal) == it->kanaele.end())
            it->kanaele.push_back(s.kanal);
    }
    return quellen;
}

bool ReportDiagramm(QPagedPaintDevice& ziel, const Druckoptionen& optionen, const Druckquelle& rahmen,
                    const Diagrammdruck& diagramm, const QLocale& locale)
{
    Sanduhrzeit sanduhr;
    std::unique_ptr<Fortschritt> fenster = Dialoge().ZeigeFortschritt(LadeText(29));
    fenster->SetzeWert(0);
    fenster->SetzeWert(10);
    // Closes the progress window before the warning and returns false for the caller.
    const auto scheitern = [&](const QString& text) {
        fenster->SetzeWert(100);
        fenster.reset();
        Dialoge().Meldung(Meldungsart::Warnung, diagramm.meldungstitel, text);
        return false;
    };

    QPainter maler;
    if (!maler.begin(&ziel))
        return scheitern(Zustand().FehlerPraefix + QLatin1Char(' ') + QString::number(kFehlerDrucker)
                         + QStringLiteral(": ") + LadeText(1029));
    Druckflaeche f(maler, ziel, optionen);
    double y = 0, footer = 0;
    // An exception while the blocks are drawn ends the painter and is reported as error 0 with its
    // text.
    try {
        const Rahmenmasse m = Header(f, rahmen, 1, QDate::currentDate(), locale);
        y = m.headerEndeY;
        footer = m.footerAnfangY;
        const auto breite = [&f](const QString& t) { return f.TextBreite(t); };
        // Wrapped lines from the left margin; y moves below them.
        const auto absatz = [&](const QString& text) {
            const QStringList zeilen = Umbrechen(OhneEndleerzeichen(text), f.DruckBreite(), breite);
            const double h = f.TextHoehe();
            for (qsizetype i = 0; i < zeilen.size(); ++i)
                f.Text(f.Links(), y + double(i) * h, zeilen[i]);
            y += (double(zeilen.size()) + 0.1) * h;
        };
        for (const Kurvenquelle& q : KurvenquellenSammeln(diagramm.serien)) {
            // Blocks stop once less than 100 mm is left above the footer; with the footer at 280
            // mm a block starts only while y is at most 180.
            if (y > footer - kDiagrammMindesthoehe)
                break;
            const std::optional<Quellfenster> w = diagramm.quelle ? diagramm.quelle(q.modul) : std::nullopt;
            if (!w)
                continue; // the window has gone; its curves print without a block
            f.SetzeSchrift(Druckschrift::Allgemein);
            // Heading lines and the closing rule appear only with instrument information or a
            // non-empty comment.
            const bool kopf = optionen.info || (optionen.bemerkung && !w->kommentar.isEmpty());
            if (kopf) {
                y += 0.5 * f.TextHoehe();
                // A window showing a file gets its caption (the path) above its type label.
                if (w->datei) {
                    f.Text(f.Links(), y, w->titel);
                    y += 1.1 * f.TextHoehe();
                }
                f.Text(f.Links(), y, w->typ);
                y += 1.1 * f.TextHoehe();
            }
            if (optionen.info)
                absatz(w->anzeigebereich);
            if (optionen.bemerkung) {
                f.SetzeSchrift(Druckschrift::Kommentar);
                absatz(w->kommentar);
            }
            if (kopf)
                f.Linie(f.Links(), y, f.Rechts(), y);
        }
    } catch (const std::exception& e) {
        maler.end();
        return scheitern(Zustand().FehlerPraefix + QStringLiteral(" 0: ") + QString::fromLocal8Bit(e.what()));
    }

    // The chart goes without its title: the frame's title line names it.
    const QString titel = diagramm.titel ? diagramm.titel() : QString();
    // The title is cleared only for drawing and put back afterwards, also when drawing throws.
    if (diagramm.setzeTitel)
        diagramm.setzeTitel(QString());
    bool gedruckt = false;
    try {
        // A missing draw function counts as a failure; the chart gets the band left between the
        // blocks and the footer.
        gedruckt = diagramm.zeichnen && diagramm.zeichnen(maler, f.Links(), y, f.DruckBreite(), footer - y);
    } catch (const std::exception&) {
        gedruckt = false;
    }
    if (diagramm.setzeTitel)
        diagramm.setzeTitel(titel);
    // The painter is ended before any message, so the page is finished first.
    maler.end();
    if (!gedruckt)
        return scheitern(QStringLiteral("OCX-Error, KovraPlot32"));
    fenster->SetzeWert(100);
    return true;
}

} // namespace kovra
