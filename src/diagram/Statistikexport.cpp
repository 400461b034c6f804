/*
 * Writes the chart's per-series statistics to a file as CSV or JSON, with the format chosen by the
 * file's suffix. Both writers read the same Diagram::Statistiken records and the shown time range.
 * That range is repeated on every CSV row but stated once in JSON. An unknown suffix and a failed
 * write both return a prefixed error with code 75; success returns an empty string.
 */
#include "diagram/Statistikexport.h"

#include "common/Datum.h"
#include "common/Zieldatei.h"
#include "diagram/Diagram.h"
#include "state/Programmzustand.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace kovra {

namespace {

constexpr int kFehlerZugriff = 75; // the file cannot be written

QString Zahl(double wert)
{
    // 'g' with 15 digits keeps a double's significant digits without padding zeros. NaN or
    // infinity gives an empty field.
    return std::isfinite(wert) ? QString::number(wert, 'g', 15) : QString();
}

QJsonValue JsonZahl(double wert)
{
    return std::isfinite(wert) ? QJsonValue(wert) : QJsonValue();
}

// Adding half a second before formatting rounds instead of cutting off: 12:00:59.6 prints as
// 12:01:00.
QString Zeit(double tag)
{
    // To the nearest second: day numbers hold no exact seconds.
    return Datum::ZuQDateTime(tag).addMSecs(500).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

// A CSV field, quoted when it holds a comma, a quote or a line break.
QString Feld(QString text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')))
        return text;
    // Inner quotes are doubled before wrapping, so a"b becomes "a""b".
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QByteArray Csv(const Diagram& d)
{
    QStringList zeilen{QStringLiteral("from,to,group,series,caption,unit,source,n,min,max,mean,sd")};
    for (const Diagram::Serienstatistik& s : d.Statistiken())
        zeilen << QStringList{Zeit(d.Tmin()),
                              Zeit(d.Tmax()),
                              QString::number(s.gruppe),
                              QString::number(s.serie),
                              Feld(s.messart),
                              Feld(s.einheit),
                              Feld(s.quelle),
                              QString::number(s.werte.anzahl),
                              Zahl(s.werte.min),
                              Zahl(s.werte.max),
                              Zahl(s.werte.mittel),
                              Zahl(s.werte.standardabweichung)}
                      .join(QLatin1Char(','));
    // Rows are joined with line feeds and one more is added, so the file ends in a newline even
    // with only the header.
    return (zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

QByteArray Json(const Diagram& d)
{
    QJsonArray serien;
    for (const Diagram::Serienstatistik& s : d.Statistiken())
        serien.append(QJsonObject{{QStringLiteral("group"), s.gruppe},
                                  {QStringLiteral("series"), s.serie},
                                  {QStringLiteral("caption"), s.messart},
                                  {QStringLiteral("unit"), s.einheit},
                                  {QStringLiteral("source"), s.quelle},
                                  {QStringLiteral("n"), qint64(s.werte.anzahl)},
                                  {QStringLiteral("min"), JsonZahl(s.werte.min)},
                                  {QStringLiteral("max"), JsonZahl(s.werte.max)},
                                  {QStringLiteral("mean"), JsonZahl(s.werte.mittel)},
                                  {QStringLiteral("sd"), JsonZahl(s.werte.standardabweichung)}});
    const QJsonObject alles{{QStringLiteral("from"), Zeit(d.Tmin())},
                            {QStringLiteral("to"), Zeit(d.Tmax())},
                            {QStringLiteral("series"), serien}};
    return QJsonDocument(alles).toJson(QJsonDocument::Indented);
}

} // namespace

std::optional<Statistikformat> StatistikformatAus(const QString& datei)
{
    // Only the text after the last dot counts, so data.tar.csv is CSV. A name without a suffix
    // gives nullopt.
    const QString endung = QFileInfo(datei).suffix().toLower();
    if (endung == QLatin1String("csv"))
        return Statistikformat::Csv;
    if (endung == QLatin1String("json"))
        return Statistikformat::Json;
    return std::nullopt;
}

QString StatistikSpeichern(const Diagram& diagramm, const QString& datei)
{
    const std::optional<Statistikformat> format = StatistikformatAus(datei);
    // An unknown suffix fails before any bytes are built.
    if (!format)
        return Zustand().FehlerPraefix + QString::number(kFehlerZugriff) + QStringLiteral(": ") + datei;
    const QByteArray bytes = *format == Statistikformat::Csv ? Csv(diagramm) : Json(diagramm);
    // A non-empty reason means the write failed; it goes with the file name to Schreibfehler for
    // the message.
    if (const QString grund = Zieldatei::Alles(datei, bytes); !grund.isEmpty())
        return Zustand().FehlerPraefix + QString::number(kFehlerZugriff) + QStringLiteral(": ")
               + Schreibfehler(datei, grund);
    return {};
}

} // namespace kovra
