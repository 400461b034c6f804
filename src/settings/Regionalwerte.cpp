/*
 * Reads the date order, the date separator and the decimal separator from a locale's short date
 * format into the program state, and derives two display formats from the locale: the short date
 * with a four-digit year and the long time without its zone field. Only the first position of each
 * of the letters d, M and y decides the order; the separator comes from the first run of other
 * characters. In the time format, text between single quotes is copied unchanged.
 */
#include "settings/Regionalwerte.h"

#include "state/Programmzustand.h"

#include <QRegularExpression>

namespace kovra {

void LeseRegionalwerte(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype tag = format.indexOf(QLatin1Char('d'));
    const qsizetype monat = format.indexOf(QLatin1Char('M'));
    const qsizetype jahr = format.indexOf(QLatin1Char('y'));
    if (jahr >= 0 && monat >= 0 && tag >= 0) {
        // A year first gives 2 (e.g. "yyyy-MM-dd"), a month before the day gives 0 ("M/d/yy"), and
        // anything else gives 1 ("dd.MM.yy"); a format lacking any of the three letters leaves the
        // stored order as it was.
        if (jahr < monat && jahr < tag)
            Zustand().Datumsreihenfolge = 2;
        else if (monat < tag)
            Zustand().Datumsreihenfolge = 0;
        else
            Zustand().Datumsreihenfolge = 1;
    }

    // The separator is the first character after the first field that is not
    // part of a field.
    static const QRegularExpression trenner(QStringLiteral("[dMy]+([^dMy]+)"));
    const auto treffer = trenner.match(format);
    // The captured run is trimmed, so "dd. MM. yyyy" yields "."; a run made only of blanks is kept
    // untrimmed so that a blank separator survives.
    if (treffer.hasMatch())
        Zustand().Datumstrenner = treffer.captured(1).trimmed().isEmpty() ? treffer.captured(1)
                                                                          : treffer.captured(1).trimmed();
    Zustand().Dezimaltrenner = locale.decimalPoint();
}

QString KurzesDatumsformat(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression jahr(QStringLiteral("y+"));
    // Each run of y becomes one "yyyy", so "dd.MM.yy" turns into "dd.MM.yyyy" and an existing
    // "yyyy" stays as it is.
    return format.replace(jahr, QStringLiteral("yyyy"));
}

QString LangesZeitformat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // Remove the zone field "t" together with brackets around it and the blank
    // before it; leave quoted literal text alone.
    static const QRegularExpression zone(QStringLiteral("\\s*[\\(\\[]?\\bt+\\b[\\)\\]]?"));
    QString ergebnis;
    bool inZitat = false;
    qsizetype start = 0;
    // The loop runs one step past the end so that the last piece is flushed; each quote ends a
    // piece, is copied back, and switches between literal and format text.
    for (qsizetype i = 0; i <= format.size(); ++i) {
        if (i == format.size() || format[i] == QLatin1Char('\'')) {
            QString stueck = format.mid(start, i - start);
            if (!inZitat)
                stueck.remove(zone);
            ergebnis += stueck;
            if (i < format.size())
                ergebnis += QLatin1Char('\'');
            inZitat = !inZitat;
            start = i + 1;
        }
    }
    // Trimming drops blanks left at either end once the zone field is removed.
    return ergebnis.trimmed();
}

} // namespace kovra
