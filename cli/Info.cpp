/*
 * Implements the info command. It reads a measurement file with DateiLesen and writes one
 * description of it to stdout in UTF-8: either an indented JSON object for scripts or aligned text
 * lines for people. Both forms cover the same fields: the instrument, the channels with their
 * units, the record count and timing, the comment and the L-Id texts. Times appear as the stored
 * day number, with ISO date and time added when that number is a calendar date.
 */
#include "Info.h"

#include "Ausgang.h"
#include "state/Programmzustand.h"
#include "Dateilesen.h"
#include "Rohnamen.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Datum.h"
#include "data/BmdDatei.h"
#include "text/Texte.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace kovra::cli {
namespace {

void Ausgabe(const QByteArray& utf8)
{
    std::fwrite(utf8.constData(), 1, std::size_t(utf8.size()), stdout);
}

QString Tageszahl(double tag)
{
    // The day number is printed with up to 15 significant digits, and the 'g' format drops
    // trailing zeros.
    return QString::number(tag, 'g', 15);
}

// ISO 8601 without a zone (the instruments keep local time); empty for a
// day number that is no calendar date.
QString Iso(double tag)
{
    // Datum::ZuQDateTime gives an invalid value for a day number that is no calendar date, and
    // that case yields an empty text.
    const QDateTime zeit = Datum::ZuQDateTime(tag);
    return zeit.isValid() ? zeit.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) : QString();
}

QString Zeitpunkt(double tag)
{
    const QString iso = Iso(tag);
    // The result is the number alone, or "NUMBER (yyyy-MM-ddTHH:mm:ss)" when it converts.
    return iso.isEmpty() ? Tageszahl(tag) : Tageszahl(tag) + QStringLiteral(" (") + iso + QLatin1Char(')');
}

// What kind of file it is, in the user's language: the file filter's
// description, with L-Ids named.
QString Dateiart(const Messdaten& d)
{
    // Only the part of the filter text before the first '(' is kept. For example, "X files
    // (*.bmd)" becomes "X files".
    const QString art = LadeText(403).section(QLatin1Char('('), 0, 0).trimmed();
    return d.ZusLoggerKanaele ? art + QStringLiteral(", ") + LadeText(956) : art;
}

// "No unit" is a single blank in the data set; scripts get an empty text.
QString Einheit(const QString& text)
{
    // Only a text of exactly one blank is emptied; any other unit text is passed on unchanged.
    return text == QLatin1String(" ") ? QString() : text;
}

QJsonObject AlsJson(const bmd::Inhalt& inhalt)
{
    const Messdaten& d = inhalt.daten;
    QJsonArray kanaele;
    // Channels are numbered from 1, and their lists are indexed from 0. value() gives an empty
    // text past the end of the unit and caption lists.
    for (int k = 1; k <= d.DatenKanalzahl(); ++k) {
        kanaele.append(QJsonObject{
            {QStringLiteral("unit_code"), d.DatenEinheitCode[std::size_t(k - 1)]},
            {QStringLiteral("unit"), Einheit(d.DatenEinheit.value(k - 1))},
            {QStringLiteral("caption"), d.DatenMessart.value(k - 1)},
        });
    }
    // The type text depends on whether the file carries extra logger channels (L-Ids).
    return QJsonObject{
        {QStringLiteral("type"), QString::fromLatin1(d.ZusLoggerKanaele ? bmd::kTypTextLid : bmd::kTypText)},
        {QStringLiteral("version"), inhalt.version},
        {QStringLiteral("instrument_channels"), qint64(inhalt.geraet.kanaele.size())},
        {QStringLiteral("id"), inhalt.geraet.IDNummer},
        {QStringLiteral("type_name"), quorlink::GeraeteTyp(inhalt.geraet.IDNummer)},
        {QStringLiteral("channels"), kanaele},
        {QStringLiteral("records"), d.Datensaetze()},
        {QStringLiteral("cyclic"), d.DatenZyklisch},
        {QStringLiteral("interval"), d.DatenZykluszeit},
        {QStringLiteral("start"), d.LoggerdatenStart},
        {QStringLiteral("start_iso"), Iso(d.LoggerdatenStart)},
        {QStringLiteral("stop"), d.LoggerdatenStopp},
        {QStringLiteral("stop_iso"), Iso(d.LoggerdatenStopp)},
        {QStringLiteral("comment"), inhalt.kommentar},
        {QStringLiteral("lid"),
         QJsonObject{
             {QStringLiteral("count"), d.LoggerLIDZahl},
             {QStringLiteral("length"), d.LoggerLIDLaenge},
             {QStringLiteral("texts"), QJsonArray::fromStringList(d.LIDTexte)},
         }},
    };
}

QString AlsText(const QString& pfad, const bmd::Inhalt& inhalt)
{
    const Messdaten& d = inhalt.daten;
    // The field name is left-aligned in 20 characters (negative width), then a space, so every
    // value starts at column 21.
    const auto feld = [](const char* name, const QString& wert) {
        return QStringLiteral("%1 %2\n").arg(QLatin1String(name), -20).arg(wert);
    };
    QString t;
    t += feld("File:", QDir::toNativeSeparators(Anzeigename(pfad)));
    t += feld("Type:", Dateiart(d));
    t += feld("Version:", QString::number(inhalt.version));
    t += feld("Instrument channels:", QString::number(inhalt.geraet.kanaele.size()));
    // The ID is shown in decimal and again as 8-digit hex. For example, 255 becomes "255
    // (0x000000ff)".
    t += feld("ID:", QStringLiteral("%1 (0x%2)")
                         .arg(inhalt.geraet.IDNummer)
                         .arg(uint32_t(inhalt.geraet.IDNummer), 8, 16, QLatin1Char('0')));
    t += feld("Type name:", quorlink::GeraeteTyp(inhalt.geraet.IDNummer));
    t += feld("Data channels:", QString::number(d.DatenKanalzahl()));
    for (int k = 1; k <= d.DatenKanalzahl(); ++k) {
        const QString einheit = Einheit(d.DatenEinheit.value(k - 1));
        // Each channel line holds its number in width 2, the unit code in width 4, the unit in
        // brackets or "-" in 8 left-aligned characters, and then the caption. An L-Id channel
        // without a caption is shown as "(L-Id)".
        t += QStringLiteral("  %1  unit %2 %3  %4\n")
                 .arg(k, 2)
                 .arg(d.DatenEinheitCode[std::size_t(k - 1)], 4)
                 .arg(einheit.isEmpty() ? QStringLiteral("-") : QLatin1Char('[') + einheit + QLatin1Char(']'), -8)
                 .arg(d.IstLIdKanal(k) && d.DatenMessart.value(k - 1).isEmpty() ? QStringLiteral("(L-Id)")
                                                                                : d.DatenMessart.value(k - 1));
    }
    t += feld("Records:", QString::number(d.Datensaetze()));
    t += feld("Cyclic:", d.DatenZyklisch ? QStringLiteral("yes") : QStringLiteral("no"));
    t += feld("Interval:", QStringLiteral("%1 s").arg(d.DatenZykluszeit));
    t += feld("Start:", Zeitpunkt(d.LoggerdatenStart));
    t += feld("Stop:", Zeitpunkt(d.LoggerdatenStopp));
    QString kommentar = inhalt.kommentar;
    // CRLF and lone CR are first reduced to LF so that every kind of line break is indented the
    // same way below.
    kommentar.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Each line break is followed by 21 spaces, so further comment lines line up under the value
    // column.
    t += feld("Comment:", kommentar.replace(QLatin1Char('\n'), QStringLiteral("\n%1").arg(QString(), 21)));
    t += feld("L-Ids:", QStringLiteral("%1 of %2 characters").arg(d.LoggerLIDZahl).arg(d.LoggerLIDLaenge));
    for (qsizetype j = 0; j < d.LIDTexte.size(); ++j)
        t += QStringLiteral("  %1  %2\n").arg(j + 1, 2).arg(d.LIDTexte[j]);
    return t;
}

} // namespace

int InfoBefehl(const QString& pfad, bool json)
{
    // An unreadable file has already been reported on stderr, and nothing is written to stdout.
    const std::optional<bmd::Leseergebnis> gelesen = DateiLesen(pfad);
    if (!gelesen)
        return kFehlgeschlagen;
    const bmd::Leseergebnis& r = *gelesen;
    if (json)
        Ausgabe(QJsonDocument(AlsJson(r.inhalt)).toJson(QJsonDocument::Indented));
    else
        Ausgabe(AlsText(pfad, r.inhalt).toUtf8());
    return kErfolg;
}

} // namespace kovra::cli
