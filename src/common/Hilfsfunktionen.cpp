/*
 * General helpers: waiting, byte buffers to text, path shortening for captions, date and interval
 * text, and number formatting for display and export. Most of them read regional settings from
 * QLocale::system() or from Zustand(), such as the date order and separator and the export decimal
 * sign, so their output follows the settings of the run. FormatDezimalAnhaengen and ExportZahl
 * work on the exact decimal digits from std::to_chars rather than on printf rounding.
 */
#include "common/Hilfsfunktionen.h"

#include "common/Codepage.h"
#include "common/Datum.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace kovra {
namespace {

bool IstTrenner(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

// |ganz| (a whole number) in plain decimal digits, whatever its size.
QString GanzeZahl(double ganz)
{
    // 400 characters hold any finite double in fixed form without decimals (at most 309 digits);
    // on failure the text is empty.
    char puffer[400];
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(ganz), std::chars_format::fixed,
                                              0);
    return QString::fromLatin1(puffer, fehler == std::errc() ? ende - puffer : 0);
}

// The whole part of an interval field: the text must be a number and its
// whole part below 32767.
bool IntervallTeil(const QString& text, int32_t& teil)
{
    bool ok = false;
    const QString t = text.trimmed();
    // The C locale is tried first, so "1.5" is read in any locale before the system locale gets a
    // turn.
    double wert = QLocale::c().toDouble(t, &ok);
    if (!ok)
        wert = QLocale::system().toDouble(t, &ok);
    if (!ok || !std::isfinite(wert))
        return false;
    const double ganz = std::floor(wert);
    // The check applies to the whole part: 32766.9 passes as 32766, while 32767 fails.
    if (ganz >= 32767 || ganz < -32768)
        return false;
    teil = int32_t(ganz);
    return true;
}

} // namespace

// Zero or negative seconds return at once.
void Warten(float sekunden)
{
    // A steady clock does not wrap around, so a wait never becomes endless.
    if (sekunden > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(sekunden));
}

QString BytesZuText(QByteArrayView puffer)
{
    // The text ends at the first NUL byte or at the buffer's end, and at most 255 bytes are
    // decoded.
    qsizetype laenge = puffer.indexOf('\0');
    if (laenge < 0)
        laenge = puffer.size();
    return AusAchtBit(puffer.first(std::min<qsizetype>(laenge, 255)));
}

QString DateiNameAusPfad(const QString& pfad)
{
    // Scans from the end for either separator, so both backslash and slash paths work; a path
    // without one is returned whole.
    for (qsizetype i = pfad.size() - 1; i >= 0; --i) {
        if (IstTrenner(pfad[i]))
            return pfad.mid(i + 1);
    }
    return pfad;
}

int PfadKuerzen(const QString& pfad, QString& gekuerzt, int maxLaenge)
{
    gekuerzt = pfad;
    if (pfad.size() > maxLaenge) {
        // Separator positions from the end; the first character is never one.
        std::vector<qsizetype> trenner;
        for (qsizetype i = pfad.size() - 1; i >= 1; --i) {
            if (IstTrenner(pfad[i]))
                trenner.push_back(i);
        }
        // trenner[0] is the last separator. Each step keeps the path up to the k-th separator from
        // the end, adds "...", and keeps everything from the last separator on: for
        // "C:\a\b\c\f.txt", k=1 gives "C:\a\b\...\f.txt" and k=2 gives "C:\a\...\f.txt". The loop
        // ends once the result fits or no separator is left, so the result can stay longer than
        // maxLaenge.
        for (std::size_t k = 1; k < trenner.size() && gekuerzt.size() > maxLaenge; ++k)
            gekuerzt = pfad.left(trenner[k] + 1) + QStringLiteral("...") + pfad.mid(trenner[0]);
    }
    return int(gekuerzt.size());
}

QString PfadGekuerzt(const QString& pfad, int maxLaenge)
{
    QString ergebnis;
    PfadKuerzen(pfad, ergebnis, maxLaenge);
    return ergebnis;
}

QString Dateifenstertitel(const QString& datei)
{
    // An absolute native path, shortened to 100 characters for a window caption.
    return PfadGekuerzt(QDir::toNativeSeparators(QFileInfo(datei).absoluteFilePath()), 100);
}

QString DatumText(double datum)
{
    const QDate d = Datum::ZuQDateTime(datum).date();
    const QString tag = QStringLiteral("%1").arg(d.day(), 2, 10, QLatin1Char('0'));
    const QString monat = QStringLiteral("%1").arg(d.month(), 2, 10, QLatin1Char('0'));
    const QString jahr = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    const QString& t = Zustand().Datumstrenner;
    // Datumsreihenfolge 0 gives month-day-year and 2 gives year-month-day; any other value gives
    // day-month-year.
    switch (Zustand().Datumsreihenfolge) {
    case 0: return monat + t + tag + t + jahr;
    case 2: return jahr + t + monat + t + tag;
    default: return tag + t + monat + t + jahr;
    }
}

QString DatumZeitText(double datum)
{
    const QLocale locale = QLocale::system();
    const QDateTime zeit = Datum::ZuQDateTime(datum);
    // A whole-day part of 0 shows the time alone and a whole number shows the date alone; 0 itself
    // shows as the midnight time.
    const bool mitDatum = std::trunc(datum) != 0;
    const bool mitZeit = datum != std::trunc(datum) || !mitDatum;
    QString text;
    if (mitDatum)
        text = locale.toString(zeit.date(), KurzesDatumsformat(locale));
    if (mitZeit) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += locale.toString(zeit.time(), LangesZeitformat(locale));
    }
    return text;
}

std::optional<double> DatumZeitLesen(const QString& text)
{
    const QLocale locale = QLocale::system();
    const QString t = text.trimmed();
    // The program's own formats come first and the locale's short ones second; for each date
    // format, date with time is tried, then the date alone, and a time alone only after all of
    // them.
    const QStringList datumsformate = {KurzesDatumsformat(locale), locale.dateFormat(QLocale::ShortFormat)};
    const QStringList zeitformate = {LangesZeitformat(locale), locale.timeFormat(QLocale::ShortFormat)};
    const auto tag = [](const QDate& d, const QTime& z) { return Datum::AusQDateTime(QDateTime(d, z, Qt::UTC)); };
    for (const QString& df : datumsformate) {
        for (const QString& zf : zeitformate) {
            const QDateTime dt = locale.toDateTime(t, df + QLatin1Char(' ') + zf);
            if (dt.isValid())
                return tag(dt.date(), dt.time());
        }
        if (const QDate d = locale.toDate(t, df); d.isValid())
            return tag(d, QTime(0, 0));
    }
    for (const QString& zf : zeitformate) {
        if (const QTime z = locale.toTime(t, zf); z.isValid())
            return z.msecsSinceStartOfDay() / (Datum::kSekundenProTag * 1000.0);
    }
    return std::nullopt;
}

QChar SystemDezimalzeichen()
{
    // Read once per run, so later changes of the system locale are not seen.
    static const QChar zeichen = QLocale::system().decimalPoint().at(0);
    return zeichen;
}

void FormatDezimalAnhaengen(QString& ziel, double wert, int32_t nachkommastellen)
{
    // Only 0, 2, 3 or 4 decimals are honoured; any other count gives 1.
    const int n = (nachkommastellen == 0 || nachkommastellen == 2 || nachkommastellen == 3 || nachkommastellen == 4)
                      ? nachkommastellen
                      : 1;
    if (!std::isfinite(wert)) {
        ziel += QString::number(wert);
        return;
    }
    // Round the shortest decimal form of the value, as a person reads it:
    // 12.345 is "12.345" and rounds to 12.35, although its binary value lies
    // just below.
    char puffer[400];
    // Without a precision, to_chars writes the shortest fixed text that reads back as the same
    // double.
    const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(wert),
                                              std::chars_format::fixed);
    if (fehler != std::errc()) {
        ziel += QString::number(wert, 'f', n);
        return;
    }
    const char* punkt = std::find(puffer, ende, '.');
    const qsizetype ganzLaenge = punkt - puffer;
    const char* bruch = punkt == ende ? ende : punkt + 1;
    const qsizetype bruchLaenge = ende - bruch;
    // The whole part and n decimals as one run of digits, behind a place
    // for a carry into a new first digit.
    char ziffern[sizeof puffer + 8];
    char* alle = ziffern + 1;
    std::memcpy(alle, puffer, std::size_t(ganzLaenge));
    for (int j = 0; j < n; ++j)
        alle[ganzLaenge + j] = j < bruchLaenge ? bruch[j] : '0';
    const qsizetype laenge = ganzLaenge + n;
    // Rounds half up on the first dropped digit. For 0.995 with n=2, "099" carries to "100",
    // giving "1" + decimal sign + "00". A run of nines reaching the front, as in 9.96 with n=1,
    // carries into the spare slot and gives "10" + decimal sign + "0".
    if (bruchLaenge > n && bruch[n] >= '5') {
        qsizetype i = laenge - 1;
        for (; i >= 0 && alle[i] == '9'; --i)
            alle[i] = '0';
        if (i < 0)
            *--alle = '1';
        else
            ++alle[i];
    }
    const char* ganzEnde = ziffern + 1 + laenge - n;
    // A value that rounds to all zeros gets no minus sign: -0.004 with n=2 gives "0" + decimal
    // sign + "00".
    const bool null = std::all_of(alle, ziffern + 1 + laenge, [](char c) { return c == '0'; });
    if (wert < 0 && !null)
        ziel += QLatin1Char('-');
    ziel += QLatin1StringView(alle, ganzEnde - alle);
    if (n > 0) {
        ziel += SystemDezimalzeichen();
        ziel += QLatin1StringView(ganzEnde, n);
    }
}

QString FormatDezimal(double wert, int32_t nachkommastellen)
{
    QString text;
    FormatDezimalAnhaengen(text, wert, nachkommastellen);
    return text;
}

QString ExportZahl(double wert)
{
    // No digits to write: said in words, never through an undefined conversion.
    if (std::isnan(wert))
        return QStringLiteral(" nan");
    if (std::isinf(wert))
        return wert < 0 ? QStringLiteral("-inf") : QStringLiteral(" inf");
    // Positive values get a space in the sign position, as nan and inf do.
    const QLatin1Char vorzeichen(wert < 0 ? '-' : ' ');
    // From 22 digits on the plain form only grows (to 309 digits): the
    // shortest exponent form names the same double in a few characters.
    if (std::fabs(wert) >= 1e21) {
        char puffer[32];
        const auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, std::fabs(wert),
                                                  std::chars_format::scientific);
        QString text = QString::fromLatin1(puffer, fehler == std::errc() ? ende - puffer : 0);
        text.replace(QLatin1Char('.'), Zustand().ExportDezimalzeichen);
        return vorzeichen + text;
    }
    // -2.5000004 splits into -2 and about -0.5000004; its millionths round to 500000, and cutting
    // trailing zeros gives "-2" + ExportDezimalzeichen + "5".
    double ganz = std::trunc(wert);
    double bruch = wert - ganz;
    // Six decimals, ties to even (the default floating-point rounding).
    double millionstel = std::nearbyint(std::fabs(bruch) * 1e6);
    if (millionstel >= 1e6) { // 2.9999999 rounds up to the next whole number
        ganz += wert < 0 ? -1 : 1;
        millionstel = 0;
    }
    QString text = GanzeZahl(ganz);
    text.prepend(vorzeichen);
    // A value with no millionths left after rounding gets no decimal sign: 3.0000001 gives " 3".
    if (millionstel == 0)
        return text;
    QString ziffern = QStringLiteral("%1").arg(qint64(millionstel), 6, 10, QLatin1Char('0'));
    while (ziffern.endsWith(QLatin1Char('0')))
        ziffern.chop(1);
    return text + Zustand().ExportDezimalzeichen + ziffern;
}

QString IntervallText(int32_t sekunden)
{
    QString text;
    int32_t s = sekunden;
    // Parts are whole hours, minutes and seconds with the unit texts 987, 986 and 985, and zero
    // parts are left out. 3660 gives "1 <987> 1 <986> " with a trailing space, while zero or a
    // negative count gives "0 <985>".
    if (s >= 3600) {
        const int32_t h = s / 3600;
        text += QString::number(h) + QLatin1Char(' ') + LadeText(987) + QLatin1Char(' ');
        s -= h * 3600;
    }
    if (s >= 60) {
        const int32_t m = s / 60;
        text += QString::number(m) + QLatin1Char(' ') + LadeText(986) + QLatin1Char(' ');
        s -= m * 60;
    }
    if (s > 0)
        text += QString::number(s) + QLatin1Char(' ') + LadeText(985);
    if (text.isEmpty())
        text = QStringLiteral("0 ") + LadeText(985);
    return text;
}

std::optional<double> EingabeZahl(const QString& text)
{
    QLocale locale = QLocale::system();
    // Group separators are refused, so "1,234" in an English locale is not read as 1234.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double wert = locale.toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(wert) ? std::optional<double>(wert) : std::nullopt;
}

int32_t IntervallLesen(QString& text)
{
    // Upper-cases the caller's text in place. Parts are searched in the order H, M, S, each in
    // what is left after the previous letter: "1H30M" gives 5400. "IN" after M and "EK" or "EC"
    // after S are skipped. The result is -1 for "TD" after S, for a part that is no number, and
    // for a text with none of the letters.
    text = text.toUpper();
    QString rest = text;
    int32_t stunden = 0, minuten = 0, sekunden = 0;
    bool gefunden = false;

    auto teil = [&rest](QChar buchstabe, int32_t& wert, bool& fehler) {
        const qsizetype pos = rest.indexOf(buchstabe);
        if (pos < 0)
            return false;
        if (!IntervallTeil(rest.left(pos), wert))
            fehler = true;
        rest = rest.mid(pos + 1);
        return true;
    };

    bool fehler = false;
    if (teil(QLatin1Char('H'), stunden, fehler))
        gefunden = true;
    if (fehler)
        return -1;
    if (teil(QLatin1Char('M'), minuten, fehler)) {
        gefunden = true;
        if (rest.startsWith(QLatin1String("IN")))
            rest = rest.mid(2);
    }
    if (fehler)
        return -1;
    if (teil(QLatin1Char('S'), sekunden, fehler)) {
        if (fehler)
            return -1;
        gefunden = true;
        if (rest.startsWith(QLatin1String("EK")) || rest.startsWith(QLatin1String("EC")))
            rest = rest.mid(2);
        else if (rest.startsWith(QLatin1String("TD")))
            return -1;
    }
    if (!gefunden)
        return -1;
    return stunden * 3600 + minuten * 60 + sekunden;
}

double PixelZuTwips(double pixel, double logischeDpi)
{
    // 1440 twips make an inch, so 96 pixels at 96 dpi are 1440 twips.
    return pixel * 1440.0 / logischeDpi;
}

double TwipsZuPixel(double twips, double logischeDpi)
{
    return twips * logischeDpi / 1440.0;
}

} // namespace kovra
