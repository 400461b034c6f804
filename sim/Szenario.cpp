/*
 * Reads a JSON scenario into Szenario values and holds the generators that compute simulated
 * channel values for any moment. LeseSzenario or LeseSzenarioDatei parse the text and hand the
 * root object to LeseWurzel, which descends through devices, channels, loggers, recordings,
 * calibration and faults. Each reader checks keys, types and ranges and, on the first problem,
 * throws Lesefehler with a dotted path such as "devices[1].channels[0].unit"; only LeseSzenario
 * catches it and turns it into the error text. All times are day numbers, and relative ones count
 * from the caller's `jetzt`. Seeds are derived per device, channel, recording and generator, so
 * generated values are reproducible and differ between them.
 */
#include "sim/Szenario.h"

#include "bus/quorlink/Codes.h"
#include "common/Datum.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>

namespace kovra::sim {
namespace {

// --- value generators --------------------------------------------------------

uint64_t Mische(uint64_t x)
{
    // splitmix64 finaliser: a good hash for a counter.
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A number in [-1, 1] for knot k.
double Knoten(uint64_t saat, int64_t k)
{
    // Mixes the seed with the knot index and keeps the top 53 bits (the shift by 11). Dividing by
    // 2^52 gives [0, 2), and subtracting 1 gives [-1, 1). The same seed and k always give the same
    // number, so a knot never has to be stored.
    return double(Mische(saat * 0x100000001B3ull ^ uint64_t(k)) >> 11) / double(1ull << 52) - 1.0;
}

// Smoothly interpolated knots: drifts without jumps and needs no history, so
// any record can be made on its own.
double Glatt(uint64_t saat, double x)
{
    // Smoothstep between knot floor(x) and the next one. For x = 2.5: f = 2, t = 0.5, s = 0.5,
    // which is the mean of knots 2 and 3. At whole x, s is 0, so the curve meets each knot exactly
    // and has zero slope there.
    const double f = std::floor(x);
    const double t = x - f;
    const double s = t * t * (3.0 - 2.0 * t);
    const int64_t k = int64_t(f);
    return Knoten(saat, k) * (1.0 - s) + Knoten(saat, k + 1) * s;
}

} // namespace

// `datum` is a day number, turned into seconds. The result is the base `wert` plus the shape of
// `art`, plus optional per-second noise. It depends only on the time and the fields, so any record
// can be computed on its own.
double Wertgeber::Wert(double datum) const
{
    const double sek = datum * 86400.0;
    double v = wert;
    switch (art) {
    case Art::Konstant: break;
    case Art::Sinus:
        // The phase counts from day number zero, not from `bezug`. A period of 0 or below leaves
        // the value constant.
        if (periode > 0)
            v += amplitude * std::sin(2.0 * std::numbers::pi * sek / periode);
        break;
    case Art::Rampe: {
        // `d` is in seconds since `bezug`. With a period, the floor form wraps `d` into [0,
        // periode), negative `d` included. `steigung` is per hour. Example: slope 2, 90 minutes
        // after `bezug`, period 0 gives +3; with period 3600, `d` becomes 1800 and the result is
        // +1.
        double d = sek - bezug * 86400.0;
        if (periode > 0)
            d = d - periode * std::floor(d / periode);
        v += steigung * d / 3600.0;
        break;
    }
    case Art::Irrfahrt: {
        // Slow knots dominate, so the value wanders instead of jittering.
        const double x = sek / std::max(schritt, 1e-3);
        const double n = (Glatt(saat, x / 16.0) * 4.0 + Glatt(saat + 1, x / 4.0) * 2.0 + Glatt(saat + 2, x)) / 7.0;
        v += amplitude * n;
        break;
    }
    }
    // Noise takes one knot per whole second with no smoothing, so it stays flat within a second
    // and jumps between seconds.
    if (rauschen != 0.0)
        v += rauschen * Knoten(saat + 7, int64_t(std::floor(sek)));
    return v;
}

double SzenarioJetzt()
{
    return Datum::JetztGanzeSekunden();
}

// Error values pass through untouched so their codes survive, and so do places outside 0..6.
// Example: 12.36 at one place gives 123.6, which rounds to 124 and yields 12.4.
double Runde(double wert, int nachkommastellen)
{
    if (quorlink::IstFehlerwert(wert) || nachkommastellen < 0 || nachkommastellen > 6)
        return wert;
    const double skala = std::pow(10.0, nachkommastellen);
    return std::round(wert * skala) / skala;
}

namespace {

// --- reading ------------------------------------------------------------------

struct Lesefehler {
    QString text;
};

[[noreturn]] void Wirf(const QString& pfad, const QString& text)
{
    // An empty path yields the bare text; otherwise the message reads like "devices[0].id:
    // expected a number".
    throw Lesefehler{pfad.isEmpty() ? text : pfad + ": " + text};
}

QString Unter(const QString& pfad, const QString& schluessel)
{
    // The root uses an empty path, so top-level keys read "line", not ".line".
    return pfad.isEmpty() ? schluessel : pfad + "." + schluessel;
}

QString Element(const QString& pfad, qsizetype i)
{
    return pfad + "[" + QString::number(i) + "]";
}

// A typo in a key would otherwise be ignored silently.
void NurBekannte(const QJsonObject& o, const QString& pfad, std::initializer_list<const char*> bekannt)
{
    // Every key of the object must appear in `bekannt`. The first one that does not throws, with
    // its own path.
    for (auto it = o.begin(); it != o.end(); ++it) {
        const bool ok = std::any_of(bekannt.begin(), bekannt.end(),
                                    [&](const char* k) { return it.key() == QLatin1String(k); });
        if (!ok)
            Wirf(Unter(pfad, it.key()), "unknown key");
    }
}

QJsonObject Objekt(const QJsonValue& v, const QString& pfad)
{
    if (!v.isObject())
        Wirf(pfad, "expected an object");
    return v.toObject();
}

QJsonArray Feld(const QJsonValue& v, const QString& pfad)
{
    if (!v.isArray())
        Wirf(pfad, "expected an array");
    return v.toArray();
}

// Accepts only JSON numbers; numeric strings are rejected. NaN and infinity are rejected too, and
// both bounds are inclusive.
double Zahl(const QJsonValue& v, const QString& pfad, double min, double max)
{
    if (!v.isDouble())
        Wirf(pfad, "expected a number");
    const double d = v.toDouble();
    if (!std::isfinite(d) || d < min || d > max)
        Wirf(pfad, QString("%1 is out of range %2..%3").arg(d).arg(min).arg(max));
    return d;
}

int64_t Ganz(const QJsonValue& v, const QString& pfad, int64_t min, int64_t max)
{
    // The range is checked before the whole-number test, so the int64_t conversion stays within
    // [min, max]. 3.0 passes; 3.5 fails.
    const double d = Zahl(v, pfad, double(min), double(max));
    if (d != std::floor(d))
        Wirf(pfad, "expected a whole number");
    return int64_t(d);
}

double ZahlOder(const QJsonObject& o, const char* k, const QString& pfad, double vorgabe, double min = -1e300,
                double max = 1e300)
{
    // The default is used only when the key is absent and is not range-checked. A key that is
    // present but null or of the wrong type still fails in Zahl.
    return o.contains(k) ? Zahl(o[k], Unter(pfad, k), min, max) : vorgabe;
}

int64_t GanzOder(const QJsonObject& o, const char* k, const QString& pfad, int64_t vorgabe, int64_t min, int64_t max)
{
    return o.contains(k) ? Ganz(o[k], Unter(pfad, k), min, max) : vorgabe;
}

bool Wahr(const QJsonValue& v, const QString& pfad)
{
    if (!v.isBool())
        Wirf(pfad, "expected true or false");
    return v.toBool();
}

bool WahrOder(const QJsonObject& o, const char* k, const QString& pfad, bool vorgabe)
{
    return o.contains(k) ? Wahr(o[k], Unter(pfad, k)) : vorgabe;
}

// "now", "now-90", "now+2h", an ISO date-time or a day number.
double Zeitpunkt(const QJsonValue& v, const QString& pfad, double jetzt)
{
    // A plain number is taken as a day number as it stands, within the inclusive range.
    if (v.isDouble())
        return Zahl(v, pfad, 1.0, 2958465.0);
    if (!v.isString())
        Wirf(pfad, "expected a time (\"now\", \"now-2h\", \"2024-03-11T16:40:00\")");
    const QString t = v.toString().trimmed();
    // Matches "now" alone, or a sign, a number with an optional fraction and an optional unit.
    // Spaces may surround the sign. With no unit the number is in seconds, so "now-90" means 90
    // seconds back.
    static const QRegularExpression relativ(R"(^now(?:\s*([+-])\s*(\d+(?:\.\d+)?)\s*([smhd]?))?$)");
    const QRegularExpressionMatch m = relativ.match(t);
    if (m.hasMatch()) {
        if (m.captured(1).isEmpty())
            return jetzt;
        double sek = m.captured(2).toDouble();
        const QString einheit = m.captured(3);
        if (einheit == "m")
            sek *= 60;
        else if (einheit == "h")
            sek *= 3600;
        else if (einheit == "d")
            sek *= 86400;
        // Example: "now-2h" gives sek = 7200, so the result is jetzt - 7200/86400, about jetzt -
        // 0.0833 days.
        return jetzt + (m.captured(1) == "-" ? -sek : sek) / 86400.0;
    }
    QDateTime zeit = QDateTime::fromString(t, Qt::ISODate);
    // A date without a time of day is not a valid QDateTime; it is retried as a date and placed at
    // midnight.
    if (!zeit.isValid()) {
        const QDate tag = QDate::fromString(t, Qt::ISODate);
        if (tag.isValid())
            zeit = QDateTime(tag, QTime(0, 0), Qt::UTC);
    }
    if (!zeit.isValid())
        Wirf(pfad, "\"" + t + "\" is not a time (\"now\", \"now-2h\", \"2024-03-11T16:40:00\")");
    // Instrument clocks carry wall-clock time without a zone.
    return Datum::AusQDateTime(QDateTime(zeit.date(), zeit.time(), Qt::UTC));
}

Wertgeber LeseWertgeber(const QJsonValue& v, const QString& pfad, double jetzt, uint64_t saat)
{
    // `bezug` defaults to `jetzt`, so a ramp starts from its value when the scenario is read
    // unless "from" moves it. The seed comes from the caller unless "seed" overrides it.
    Wertgeber g;
    g.saat = saat;
    g.bezug = jetzt;
    if (v.isDouble()) {
        // A bare number is a constant generator with that value.
        g.wert = Zahl(v, pfad, -1e12, 1e12);
        return g;
    }
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad, {"type", "value", "amplitude", "period", "slope", "step", "noise", "seed", "from"});
    // A missing or non-string "type" falls back to "constant".
    const QString art = o["type"].toString("constant");
    if (art == "constant")
        g.art = Wertgeber::Art::Konstant;
    else if (art == "sine")
        g.art = Wertgeber::Art::Sinus;
    else if (art == "ramp")
        g.art = Wertgeber::Art::Rampe;
    else if (art == "walk")
        g.art = Wertgeber::Art::Irrfahrt;
    else
        Wirf(Unter(pfad, "type"), "\"" + art + "\" is none of constant, sine, ramp, walk");
    g.wert = ZahlOder(o, "value", pfad, 0.0, -1e12, 1e12);
    g.amplitude = ZahlOder(o, "amplitude", pfad, 0.0, 0.0, 1e12);
    // The period defaults to 0 for a ramp (no wrapping) and to 3600 seconds for the other kinds. A
    // sine must end up above 0.
    g.periode = ZahlOder(o, "period", pfad, g.art == Wertgeber::Art::Rampe ? 0.0 : 3600.0, 0.0, 1e9);
    if (g.art == Wertgeber::Art::Sinus && g.periode <= 0)
        Wirf(Unter(pfad, "period"), "a sine needs a period above 0");
    g.steigung = ZahlOder(o, "slope", pfad, 0.0, -1e12, 1e12);
    // The step is at least 0.001 seconds, so Wert never divides by a tiny step.
    g.schritt = ZahlOder(o, "step", pfad, 60.0, 0.001, 1e9);
    g.rauschen = ZahlOder(o, "noise", pfad, 0.0, 0.0, 1e12);
    g.saat = uint64_t(GanzOder(o, "seed", pfad, int64_t(saat), 0, int64_t(1) << 52));
    if (o.contains("from"))
        g.bezug = Zeitpunkt(o["from"], Unter(pfad, "from"), jetzt);
    return g;
}

// Either returns an Alarmvorgabe or throws; it never returns empty. Limits not given in the object
// keep the defaults of Alarmvorgabe.
std::optional<Alarmvorgabe> LeseAlarm(const QJsonValue& v, const QString& pfad, const Kanalvorgabe& k)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad, {"on", "min", "max", "delay", "horn", "limitRange", "delayRange", "fixed"});
    Alarmvorgabe a;
    if (o.contains("on"))
        a.an = Wahr(o["on"], Unter(pfad, "on"));
    if (o.contains("min"))
        a.min = Zahl(o["min"], Unter(pfad, "min"), -1e12, 1e12);
    if (o.contains("max"))
        a.max = Zahl(o["max"], Unter(pfad, "max"), -1e12, 1e12);
    if (o.contains("delay"))
        a.verzoegerung = int32_t(Ganz(o["delay"], Unter(pfad, "delay"), 0, 1000000));
    if (o.contains("horn"))
        a.hupe = Wahr(o["horn"], Unter(pfad, "horn"));
    // The limit range defaults to the channel's min and max in ascending order, so a channel with
    // min 100 and max 0 still yields 0..100.
    a.grenzeUnten = std::min(k.min, k.max);
    a.grenzeOben = std::max(k.min, k.max);
    if (o.contains("limitRange")) {
        const QString p = Unter(pfad, "limitRange");
        const QJsonArray b = Feld(o["limitRange"], p);
        if (b.size() != 2)
            Wirf(p, "expected [low, high]");
        a.grenzeUnten = Zahl(b[0], Element(p, 0), -1e12, 1e12);
        // The high bound's minimum is the low bound just read, so [5, 3] is rejected. The same
        // holds for "delayRange".
        a.grenzeOben = Zahl(b[1], Element(p, 1), a.grenzeUnten, 1e12);
    }
    if (o.contains("delayRange")) {
        const QString p = Unter(pfad, "delayRange");
        const QJsonArray b = Feld(o["delayRange"], p);
        if (b.size() != 2)
            Wirf(p, "expected [low, high]");
        a.verzoegerungUnten = int32_t(Ganz(b[0], Element(p, 0), 0, 1000000));
        a.verzoegerungOben = int32_t(Ganz(b[1], Element(p, 1), a.verzoegerungUnten, 1000000));
    }
    if (o.contains("fixed")) {
        const QString p = Unter(pfad, "fixed");
        const QJsonArray f = Feld(o["fixed"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            // Non-string entries become an empty text and fall through to the error.
            const QString n = f[i].toString();
            if (n == "on")
                a.anFest = true;
            else if (n == "min")
                a.minFest = true;
            else if (n == "max")
                a.maxFest = true;
            else if (n == "delay")
                a.verzoegerungFest = true;
            else if (n == "horn")
                a.hupeFest = true;
            else
                Wirf(Element(p, i), "expected one of on, min, max, delay, horn");
        }
    }
    return a;
}

Kanalvorgabe LeseKanal(const QJsonValue& v, const QString& pfad, double jetzt, uint64_t saat)
{
    // The channel's min and max are read before "live" and "alarm" because both use them.
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad, {"kind", "unit", "decimals", "min", "max", "live", "error", "invalid", "alarm"});
    Kanalvorgabe k;
    if (!o.contains("kind") || !o.contains("unit"))
        Wirf(pfad, "a channel needs \"kind\" and \"unit\"");
    k.messart = int32_t(Ganz(o["kind"], Unter(pfad, "kind"), 0, 1000));
    k.einheit = int32_t(Ganz(o["unit"], Unter(pfad, "unit"), 0, 1000));
    k.nachkommastellen = int32_t(GanzOder(o, "decimals", pfad, 1, 0, 4));
    k.min = ZahlOder(o, "min", pfad, 0.0, -1e12, 1e12);
    k.max = ZahlOder(o, "max", pfad, 100.0, -1e12, 1e12);
    // Without "live" the channel is constant at the midpoint of its range; 0..100 gives 50.
    k.live = o.contains("live") ? LeseWertgeber(o["live"], Unter(pfad, "live"), jetzt, saat)
                                : Wertgeber{Wertgeber::Art::Konstant, (k.min + k.max) / 2};
    if (o.contains("error"))
        k.sensorfehler = int32_t(Ganz(o["error"], Unter(pfad, "error"), 0, 99999));
    k.ungueltig = WahrOder(o, "invalid", pfad, false);
    if (o.contains("alarm"))
        k.alarm = LeseAlarm(o["alarm"], Unter(pfad, "alarm"), k);
    return k;
}

// A rule targets either one record (`datensatz` >= 0, `jeder` 0) or every n-th record (`datensatz`
// -1, `jeder` > 0).
struct Fehlerregel {
    int kanal = 0; // 0-based data channel
    qsizetype datensatz = -1;
    qsizetype jeder = 0;
    int32_t code = 0;
};

double LeseWert(const QJsonValue& v, const QString& pfad)
{
    // {"error": code} becomes kFehlerwertBasis + code, the same encoding the error rules below
    // write.
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        NurBekannte(o, pfad, {"error"});
        return quorlink::kFehlerwertBasis + double(Ganz(o["error"], Unter(pfad, "error"), 0, 99999));
    }
    return Zahl(v, pfad, -1e12, 1e12);
}

// Values are kept column-wise: one vector per data channel, plus a last column holding the 1-based
// L-Id text index when the logger has L-Id texts. Every column ends with one entry per record.
Aufzeichnung LeseAufzeichnung(const QJsonValue& v, const QString& pfad, const Loggervorgabe& l,
                              const std::vector<Kanalvorgabe>& kanaele, double jetzt, uint64_t saat)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad,
                {"interval", "end", "first", "spacing", "count", "records", "generators", "errors", "channelData"});
    const qsizetype kanalzahl = qsizetype(kanaele.size());
    const qsizetype datenkanaele = kanalzahl + (l.lidTexte.empty() ? 0 : 1);
    Aufzeichnung a;
    a.zyklisch = l.zyklisch;
    // A manual recording has interval 0. A cyclic one takes the logger's interval unless
    // "interval" is given.
    a.intervall = a.zyklisch ? int32_t(GanzOder(o, "interval", pfad, l.intervall, 1, 86400 * 30)) : 0;
    a.werte.assign(std::size_t(datenkanaele), {});
    for (const Kanalvorgabe& k : kanaele)
        a.kanaldaten.push_back({k.nachkommastellen, k.einheit, k.messart});
    // "channelData" overrides decimals, unit and kind per channel and must list every channel. The
    // generated values below are rounded with these decimals, while listed values use the
    // channel's decimals.
    if (o.contains("channelData")) {
        const QString p = Unter(pfad, "channelData");
        const QJsonArray f = Feld(o["channelData"], p);
        if (f.size() != kanalzahl)
            Wirf(p, QString("expected one [decimals, unit, kind] per channel (%1)").arg(kanalzahl));
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QString pi = Element(p, i);
            const QJsonArray d = Feld(f[i], pi);
            if (d.size() != 3)
                Wirf(pi, "expected [decimals, unit, kind]");
            a.kanaldaten[std::size_t(i)] = {int32_t(Ganz(d[0], Element(pi, 0), 0, 4)),
                                            int32_t(Ganz(d[1], Element(pi, 1), 0, 1000)),
                                            int32_t(Ganz(d[2], Element(pi, 2), 0, 1000))};
        }
    }

    const bool gelistet = o.contains("records");
    // Exactly one of "records" and "count" must be present; both or neither fail.
    if (gelistet == o.contains("count"))
        Wirf(pfad, "a recording needs either \"records\" (listed) or \"count\" (generated)");

    if (gelistet) {
        const QString p = Unter(pfad, "records");
        const QJsonArray f = Feld(o["records"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QString pi = Element(p, i);
            QJsonArray werte;
            // Records without "lid", and records given as bare arrays, get the first text.
            double lid = 1;
            if (f[i].isArray()) {
                if (!a.zyklisch)
                    Wirf(pi, "a manual record needs its time: {\"time\": ..., \"values\": [...]}");
                werte = f[i].toArray();
            } else {
                const QJsonObject r = Objekt(f[i], pi);
                NurBekannte(r, pi, {"time", "values", "lid"});
                werte = Feld(r["values"], Unter(pi, "values"));
                if (a.zyklisch && r.contains("time"))
                    Wirf(Unter(pi, "time"),
                         "records of a cyclic recording take their time from \"end\" and \"interval\"");
                if (!a.zyklisch) {
                    if (!r.contains("time"))
                        Wirf(pi, "a manual record needs \"time\"");
                    a.zeiten.push_back(Zeitpunkt(r["time"], Unter(pi, "time"), jetzt));
                }
                if (r.contains("lid")) {
                    if (l.lidTexte.empty())
                        Wirf(Unter(pi, "lid"), "the logger has no L-Id texts");
                    lid = double(Ganz(r["lid"], Unter(pi, "lid"), 1, qsizetype(l.lidTexte.size())));
                }
            }
            if (werte.size() != kanalzahl)
                Wirf(pi, QString("expected %1 values, one per channel").arg(kanalzahl));
            for (qsizetype c = 0; c < kanalzahl; ++c)
                a.werte[std::size_t(c)].push_back(
                    Runde(LeseWert(werte[c], Element(pi, c)), kanaele[std::size_t(c)].nachkommastellen));
            // Appends the L-Id for this record so that the extra column stays as long as the value
            // columns.
            if (datenkanaele > kanalzahl)
                a.werte.back().push_back(lid);
        }
    }

    // For listed records `n` is what was read; otherwise "count" gives it, from 0 to 10,000,000.
    const qsizetype n = gelistet ? a.Anzahl() : qsizetype(Ganz(o["count"], Unter(pfad, "count"), 0, 10000000));
    if (a.zyklisch) {
        if (o.contains("first") || o.contains("spacing"))
            Wirf(pfad,
                 "\"first\" and \"spacing\" are for manual recordings; a cyclic one has \"end\" and \"interval\"");
        const double ende = o.contains("end") ? Zeitpunkt(o["end"], Unter(pfad, "end"), jetzt) : jetzt;
        // Records of a cyclic recording end at "end" (default now), one interval apart. Example: n
        // = 4, interval 900 s gives first = end - 2700/86400 days. With n = 0 the max keeps first
        // equal to end.
        a.ersterZeit = ende - double(std::max<qsizetype>(n - 1, 0)) * a.intervall / 86400.0;
    } else if (!gelistet) {
        if (o.contains("end") || o.contains("interval"))
            Wirf(pfad, "a manual recording has \"first\" and \"spacing\", not \"end\" and \"interval\"");
        const double erster = o.contains("first") ? Zeitpunkt(o["first"], Unter(pfad, "first"), jetzt) : jetzt;
        const double abstand = ZahlOder(o, "spacing", pfad, 900.0, 1.0, 1e8);
        for (qsizetype k = 0; k < n; ++k)
            a.zeiten.push_back(erster + double(k) * abstand / 86400.0);
    }

    if (!gelistet) {
        // Each channel's generator defaults to its live generator. A null entry keeps that
        // default, and given ones get a seed offset of 31 per channel.
        std::vector<Wertgeber> geber;
        for (const Kanalvorgabe& k : kanaele)
            geber.push_back(k.live);
        if (o.contains("generators")) {
            const QString p = Unter(pfad, "generators");
            const QJsonArray f = Feld(o["generators"], p);
            if (f.size() != kanalzahl)
                Wirf(p, QString("expected one generator (or null) per channel (%1)").arg(kanalzahl));
            for (qsizetype c = 0; c < kanalzahl; ++c)
                if (!f[c].isNull())
                    geber[std::size_t(c)] = LeseWertgeber(f[c], Element(p, c), jetzt, saat + uint64_t(c) * 31);
        }
        for (qsizetype c = 0; c < kanalzahl; ++c) {
            std::vector<double>& spalte = a.werte[std::size_t(c)];
            spalte.resize(std::size_t(n));
            const int d = a.kanaldaten[std::size_t(c)].nachkommastellen;
            // Each value is the generator at the time of its record, rounded.
            for (qsizetype k = 0; k < n; ++k)
                spalte[std::size_t(k)] = Runde(geber[std::size_t(c)].Wert(a.Zeit(k)), d);
        }
        if (datenkanaele > kanalzahl) {
            std::vector<double>& lid = a.werte.back();
            // The L-Id cycles through the texts: with 3 texts, records get 1, 2, 3, 1, 2 and so
            // on.
            for (qsizetype k = 0; k < n; ++k)
                lid.push_back(double(k % qsizetype(l.lidTexte.size()) + 1));
        }
    }

    // Rules run after all values are set and overwrite them, so a later rule wins over an earlier
    // one on the same record. The channel is 1-based and at most the channel count, so the L-Id
    // column cannot be hit.
    if (o.contains("errors")) {
        const QString p = Unter(pfad, "errors");
        const QJsonArray f = Feld(o["errors"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QString pi = Element(p, i);
            const QJsonObject r = Objekt(f[i], pi);
            NurBekannte(r, pi, {"channel", "record", "every", "code"});
            Fehlerregel regel;
            regel.kanal = int(Ganz(r["channel"], Unter(pi, "channel"), 1, kanalzahl)) - 1;
            regel.code = int32_t(Ganz(r["code"], Unter(pi, "code"), 0, 99999));
            if (r.contains("record") == r.contains("every"))
                Wirf(pi, "an error rule needs either \"record\" or \"every\"");
            if (r.contains("record"))
                regel.datensatz = qsizetype(Ganz(r["record"], Unter(pi, "record"), 1, std::max<qsizetype>(n, 1))) - 1;
            else
                regel.jeder = qsizetype(Ganz(r["every"], Unter(pi, "every"), 1, 10000000));
            std::vector<double>& spalte = a.werte[std::size_t(regel.kanal)];
            const double fehlerwert = quorlink::kFehlerwertBasis + regel.code;
            if (regel.datensatz >= 0) {
                if (regel.datensatz < n)
                    spalte[std::size_t(regel.datensatz)] = fehlerwert;
            } else {
                // Marks indices every-1, 2*every-1 and so on: "every": 3 hits records 3, 6, 9.
                for (qsizetype k = regel.jeder - 1; k < n; k += regel.jeder)
                    spalte[std::size_t(k)] = fehlerwert;
            }
        }
    }
    return a;
}

// The recordings are read last because they need the mode, interval and L-Id texts set above.
// After them, capacity and count limits are checked against the records actually read.
Loggervorgabe LeseLogger(const QJsonValue& v, const QString& pfad, const std::vector<Kanalvorgabe>& kanaele,
                         double jetzt, uint64_t saat)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad,
                {"mode", "active", "recording", "interval", "intervalMin", "intervalMax", "intervalChoices", "capacity",
                 "multi", "maxRecordings", "lid", "recordings"});
    Loggervorgabe l;
    const QString modus = o["mode"].toString("cyclic");
    if (modus != "cyclic" && modus != "manual")
        Wirf(Unter(pfad, "mode"), "expected \"cyclic\" or \"manual\"");
    l.zyklisch = modus == "cyclic";
    l.aktiviert = WahrOder(o, "active", pfad, true);
    l.intervallMin = int32_t(GanzOder(o, "intervalMin", pfad, 1, 1, 86400 * 30));
    l.intervallMax = int32_t(GanzOder(o, "intervalMax", pfad, 86400, l.intervallMin, 86400 * 30));
    // The interval defaults to 60 seconds clamped into the allowed range: with intervalMin 120 it
    // becomes 120.
    l.intervall = int32_t(
        GanzOder(o, "interval", pfad, std::clamp(60, l.intervallMin, l.intervallMax), l.intervallMin, l.intervallMax));
    if (o.contains("intervalChoices")) {
        const QString p = Unter(pfad, "intervalChoices");
        const QJsonArray f = Feld(o["intervalChoices"], p);
        for (qsizetype i = 0; i < f.size(); ++i)
            l.intervallWahl.push_back(int32_t(Ganz(f[i], Element(p, i), l.intervallMin, l.intervallMax)));
        if (l.intervallWahl.empty())
            Wirf(p, "needs at least one interval");
        // The choices are stored in ascending order whatever order the file gives.
        std::sort(l.intervallWahl.begin(), l.intervallWahl.end());
    }
    l.kapazitaet = int32_t(GanzOder(o, "capacity", pfad, 4000, 1, 10000000));
    l.mehrfach = WahrOder(o, "multi", pfad, false);
    l.maxAufzeichnungen = int32_t(GanzOder(o, "maxRecordings", pfad, l.mehrfach ? 64 : 1, 1, 100000));
    // A single-recording logger keeps exactly one recording, and a multi-recording logger must be
    // cyclic.
    if (!l.mehrfach && l.maxAufzeichnungen != 1)
        Wirf(Unter(pfad, "maxRecordings"), "a single-recording logger keeps exactly one recording");
    if (l.mehrfach && !l.zyklisch)
        Wirf(Unter(pfad, "mode"), "a multi-recording logger records cyclically");
    if (o.contains("lid")) {
        const QString p = Unter(pfad, "lid");
        const QJsonObject lid = Objekt(o["lid"], p);
        NurBekannte(lid, p, {"length", "texts"});
        l.lidLaenge = int32_t(Ganz(lid["length"], Unter(p, "length"), 1, 255));
        const QJsonArray texte = Feld(lid["texts"], Unter(p, "texts"));
        if (texte.isEmpty())
            Wirf(Unter(p, "texts"), "needs at least one text");
        for (qsizetype i = 0; i < texte.size(); ++i) {
            const QString pi = Element(Unter(p, "texts"), i);
            if (!texte[i].isString())
                Wirf(pi, "expected a text");
            // Each text is stored as Latin-1 bytes padded to exactly `lidLaenge`.
            QByteArray t = texte[i].toString().toLatin1();
            if (t.size() > l.lidLaenge)
                Wirf(pi, QString("longer than the L-Id length %1").arg(l.lidLaenge));
            // Unused places are zero bytes, as in the instrument's memory.
            t.append(QByteArray(l.lidLaenge - t.size(), '\0'));
            l.lidTexte.push_back(t);
        }
    }
    if (o.contains("recordings")) {
        const QString p = Unter(pfad, "recordings");
        const QJsonArray f = Feld(o["recordings"], p);
        for (qsizetype i = 0; i < f.size(); ++i)
            l.aufzeichnungen.push_back(
                LeseAufzeichnung(f[i], Element(p, i), l, kanaele, jetzt, saat + uint64_t(i) * 101));
    }
    if (qsizetype(l.aufzeichnungen.size()) > l.maxAufzeichnungen)
        Wirf(Unter(pfad, "recordings"),
             QString("holds more recordings than the logger keeps (%1)").arg(l.maxAufzeichnungen));
    // The capacity bounds the sum of records over all recordings, not each recording alone.
    qsizetype summe = 0;
    for (const Aufzeichnung& a : l.aufzeichnungen)
        summe += a.Anzahl();
    if (summe > l.kapazitaet)
        Wirf(Unter(pfad, "recordings"),
             QString("hold %1 records, more than the capacity %2").arg(summe).arg(l.kapazitaet));
    l.laeuft = WahrOder(o, "recording", pfad, false);
    // A running recording needs an active cyclic logger and at least one recording entry. A
    // deactivated logger may hold recordings only if they are all empty.
    if (l.laeuft && (!l.zyklisch || !l.aktiviert))
        Wirf(Unter(pfad, "recording"), "only an active cyclic logger records");
    if (l.laeuft && l.aufzeichnungen.empty())
        Wirf(Unter(pfad, "recording"), "a running recording needs an entry in \"recordings\" (it may have count 0)");
    if (!l.aktiviert && summe > 0)
        Wirf(Unter(pfad, "active"), "a deactivated logger holds no records");
    return l;
}

Kalibriervorgabe LeseKalibrierung(const QJsonValue& v, const QString& pfad, double jetzt)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad, {"interval", "intervalMax", "extra", "records"});
    Kalibriervorgabe k;
    k.intervallMax = int32_t(GanzOder(o, "intervalMax", pfad, 366, 0, 100000));
    // "interval" is bounded by "intervalMax", which is why that one is read first.
    k.intervall = int32_t(GanzOder(o, "interval", pfad, 7, 0, k.intervallMax));
    k.zusatzwert = int32_t(GanzOder(o, "extra", pfad, 16, 0, 1000000));
    if (o.contains("records")) {
        const QString p = Unter(pfad, "records");
        const QJsonArray f = Feld(o["records"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QString pi = Element(p, i);
            const QJsonObject r = Objekt(f[i], pi);
            NurBekannte(r, pi, {"time", "raw"});
            const QDateTime zeit = Datum::ZuQDateTime(Zeitpunkt(r["time"], Unter(pi, "time"), jetzt));
            Kalibriereintrag e;
            // The date is packed as year*10000 + month*100 + day, and the time as whole seconds
            // since midnight.
            e.datum = zeit.date().year() * 10000 + zeit.date().month() * 100 + zeit.date().day();
            e.sekunden = zeit.time().msecsSinceStartOfDay() / 1000;
            const QJsonArray roh = Feld(r["raw"], Unter(pi, "raw"));
            if (roh.size() != 6)
                Wirf(Unter(pi, "raw"), "expected the six raw items b+3 .. b+8");
            for (qsizetype j = 0; j < 6; ++j)
                e.roh[std::size_t(j)] = int32_t(
                    Ganz(roh[j], Element(Unter(pi, "raw"), j), -2147483648LL, 4294967295LL));
            k.eintraege.push_back(e);
        }
    }
    return k;
}

uint32_t LeseId(const QJsonValue& v, const QString& pfad)
{
    // A string is read as hex after "0x" (either case) or as decimal; a number must be whole.
    // Either way the result must fit in 32 bits.
    if (v.isString()) {
        bool ok = false;
        const QString t = v.toString().trimmed();
        const qulonglong id = t.startsWith("0x", Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                      : t.toULongLong(&ok, 10);
        if (!ok || id > 0xFFFFFFFFull)
            Wirf(pfad, "\"" + t + "\" is not a 32-bit ID");
        return uint32_t(id);
    }
    return uint32_t(Ganz(v, pfad, 0, 0xFFFFFFFFLL));
}

Geraetevorgabe LeseGeraet(const QJsonValue& v, const QString& pfad, double jetzt, uint64_t saat)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(
        o, pfad,
        {"name", "address", "id", "firmware", "deviceCode", "line", "clock", "channels", "logger", "calibration"});
    Geraetevorgabe g;
    g.name = o["name"].toString();
    if (!o.contains("address") || !o.contains("id"))
        Wirf(pfad, "a device needs \"address\" and \"id\"");
    g.basisadresse = int(Ganz(o["address"], Unter(pfad, "address"), 1, 65535));
    g.id = LeseId(o["id"], Unter(pfad, "id"));
    g.firmware = int32_t(GanzOder(o, "firmware", pfad, 10, 0, 100000));
    g.kennung = int32_t(GanzOder(o, "deviceCode", pfad, 0, -2147483648LL, 2147483647LL));
    if (o.contains("line")) {
        // The range check admits 9, which the next line rejects.
        g.leitung = int(Ganz(o["line"], Unter(pfad, "line"), 8, 10));
        if (*g.leitung != 8 && *g.leitung != 10)
            Wirf(Unter(pfad, "line"), "the line setting is 8 or 10");
    }
    // "clock" absent, null or false means the device has no clock. true starts it at now, and
    // anything else is read as a time.
    if (o.contains("clock") && !o["clock"].isNull() && !(o["clock"].isBool() && !o["clock"].toBool()))
        g.uhrStart = o["clock"].isBool() ? jetzt : Zeitpunkt(o["clock"], Unter(pfad, "clock"), jetzt);
    const QString pk = Unter(pfad, "channels");
    const QJsonArray kanaele = Feld(o["channels"], pk);
    // Channel i answers at base address + i, so the last address must stay at or below 65535. Each
    // channel's seed is offset by 7919.
    if (kanaele.isEmpty() || kanaele.size() > 99)
        Wirf(pk, "a device has 1 to 99 channels");
    for (qsizetype i = 0; i < kanaele.size(); ++i)
        g.kanaele.push_back(LeseKanal(kanaele[i], Element(pk, i), jetzt, saat + uint64_t(i) * 7919));
    if (g.basisadresse + qsizetype(g.kanaele.size()) - 1 > 65535)
        Wirf(pfad, "the channel addresses run beyond 65535");
    if (o.contains("logger") && !o["logger"].isNull())
        g.logger = LeseLogger(o["logger"], Unter(pfad, "logger"), g.kanaele, jetzt, saat);
    if (o.contains("calibration") && !o["calibration"].isNull())
        g.kalibrierung = LeseKalibrierung(o["calibration"], Unter(pfad, "calibration"), jetzt);
    return g;
}

Stoerungen LeseStoerungen(const QJsonValue& v, const QString& pfad)
{
    const QJsonObject o = Objekt(v, pfad);
    NurBekannte(o, pfad, {"drop", "garble", "truncate", "wrongAddress", "slowMs", "vanish", "lies", "babble"});
    Stoerungen s;
    // The four rates are probabilities from 0 to 1. A "vanish" entry needs at least one trigger,
    // and -1 marks the trigger that is not used.
    s.verwerfen = ZahlOder(o, "drop", pfad, 0.0, 0.0, 1.0);
    s.verfaelschen = ZahlOder(o, "garble", pfad, 0.0, 0.0, 1.0);
    s.kuerzen = ZahlOder(o, "truncate", pfad, 0.0, 0.0, 1.0);
    s.fremdadresse = ZahlOder(o, "wrongAddress", pfad, 0.0, 0.0, 1.0);
    s.langsamMs = int(GanzOder(o, "slowMs", pfad, 0, 0, 600000));
    if (o.contains("vanish")) {
        const QString p = Unter(pfad, "vanish");
        const QJsonArray f = Feld(o["vanish"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            const QString pi = Element(p, i);
            const QJsonObject r = Objekt(f[i], pi);
            NurBekannte(r, pi, {"address", "afterRequests", "afterBlocks"});
            Verschwinden w;
            w.adresse = int(Ganz(r["address"], Unter(pi, "address"), 1, 65535));
            w.nachAnfragen = int(GanzOder(r, "afterRequests", pi, -1, 0, 1000000000));
            w.nachBloecken = int(GanzOder(r, "afterBlocks", pi, -1, 0, 1000000000));
            if (w.nachAnfragen < 0 && w.nachBloecken < 0)
                Wirf(pi, "needs \"afterRequests\" or \"afterBlocks\"");
            s.verschwinden.push_back(w);
        }
    }
    if (o.contains("lies")) {
        const QString p = Unter(pfad, "lies");
        const QJsonArray f = Feld(o["lies"], p);
        for (qsizetype i = 0; i < f.size(); ++i) {
            QString fehler;
            const auto luege = LeseLuege(f[i].toString(), fehler);
            if (!luege)
                Wirf(Element(p, i), fehler);
            s.luegen.push_back(*luege);
        }
    }
    // A non-boolean "babble" counts as false instead of failing.
    s.geschwaetz = o["babble"].toBool(false);
    return s;
}

Szenario LeseWurzel(const QJsonObject& o, double jetzt)
{
    // The root is read with an empty path, so errors name keys like "line" or "devices[2]". A
    // missing "devices" fails as "expected an array".
    NurBekannte(o, {}, {"name", "line", "speed", "seed", "devices", "faults"});
    Szenario s;
    s.name = o["name"].toString();
    s.leitung = int(GanzOder(o, "line", {}, 8, 8, 10));
    if (s.leitung != 8 && s.leitung != 10)
        Wirf("line", "expected 8 or 10");
    s.zeitraffer = ZahlOder(o, "speed", {}, 1.0, 1e-6, 1e9);
    s.saat = uint64_t(GanzOder(o, "seed", {}, 1, 0, int64_t(1) << 52));
    const QJsonArray geraete = Feld(o["devices"], "devices");
    for (qsizetype i = 0; i < geraete.size(); ++i)
        s.geraete.push_back(LeseGeraet(geraete[i], Element("devices", i), jetzt, s.saat * 1000003 + uint64_t(i) * 17));
    // Enumeration answers in ascending address order.
    std::stable_sort(s.geraete.begin(), s.geraete.end(),
                     [](const Geraetevorgabe& a, const Geraetevorgabe& b) { return a.basisadresse < b.basisadresse; });
    // After sorting, comparing neighbours is enough: if a device reached past a later one, it
    // would also reach past the one right after it. Equal base addresses are caught too, since
    // every device has at least one channel.
    for (std::size_t i = 1; i < s.geraete.size(); ++i) {
        const Geraetevorgabe& a = s.geraete[i - 1];
        const Geraetevorgabe& b = s.geraete[i];
        if (a.basisadresse + int(a.kanaele.size()) > b.basisadresse)
            Wirf("devices", QString("the addresses of \"%1\" (%2..%3) overlap those of \"%4\" (from %5)")
                                .arg(a.name)
                                .arg(a.basisadresse)
                                .arg(a.basisadresse + int(a.kanaele.size()) - 1)
                                .arg(b.name)
                                .arg(b.basisadresse));
    }
    if (o.contains("faults"))
        s.stoerungen = LeseStoerungen(o["faults"], "faults");
    return s;
}

} // namespace

std::optional<Luege> LeseLuege(const QString& text, QString& fehler)
{
    // The text is FUNCTION:WHAT, for example "12:r=5", which gives function 12, kind R and value
    // 5. A missing colon or a colon in first place, a non-number, or a function outside 0..32767
    // is rejected.
    const qsizetype doppelpunkt = text.indexOf(QLatin1Char(':'));
    bool ok = false;
    Luege l;
    l.funktion = text.left(doppelpunkt).toInt(&ok);
    if (doppelpunkt < 1 || !ok || l.funktion < 0 || l.funktion > 32767) {
        fehler = QStringLiteral("\"%1\": expected FUNCTION:WHAT").arg(text);
        return std::nullopt;
    }
    const QString was = text.mid(doppelpunkt + 1);
    if (was == QLatin1String("novalues")) {
        l.art = Luege::OhneWerte;
    } else if (was == QLatin1String("nan")) {
        l.art = Luege::KeineZahl;
    } else if (was == QLatin1String("header4096")) {
        l.art = Luege::Kopf4096;
    } else if (was == QLatin1String("previous")) {
        l.art = Luege::Vorige;
    } else if (was.startsWith(QLatin1String("alternate="))) {
        l.art = Luege::Wechselnd;
        l.wert = was.mid(was.indexOf(QLatin1Char('=')) + 1).toDouble(&ok);
        if (!ok || l.wert < INT32_MIN || l.wert > UINT32_MAX) {
            fehler = QStringLiteral("\"%1\": not a number for alternate").arg(was);
            return std::nullopt;
        }
    } else if (was.startsWith(QLatin1String("r=")) || was.startsWith(QLatin1String("b0="))) {
        // Only "r=" and "b0=" reach this branch, so the first letter tells them apart. The value
        // of b0 has no range check.
        l.art = was.startsWith(QLatin1Char('r')) ? Luege::R : Luege::B0;
        l.wert = was.mid(was.indexOf(QLatin1Char('=')) + 1).toDouble(&ok);
        if (!ok || (l.art == Luege::R && (l.wert < INT32_MIN || l.wert > UINT32_MAX))) {
            fehler = QStringLiteral("\"%1\": not a number for %2").arg(was, was.section(QLatin1Char('='), 0, 0));
            return std::nullopt;
        }
    } else {
        fehler = QStringLiteral("\"%1\": expected novalues, nan, header4096, previous, alternate=N, r=N or b0=X")
                     .arg(was);
        return std::nullopt;
    }
    return l;
}

std::optional<Szenario> LeseSzenario(QByteArrayView json, QString& fehler, double jetzt)
{
    QJsonParseError pe{};
    const QByteArray bytes = json.toByteArray();
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError) {
        const QByteArray davor = bytes.left(pe.offset);
        const qsizetype zeile = davor.count('\n') + 1;
        const qsizetype spalte = pe.offset - (davor.lastIndexOf('\n') + 1) + 1;
        fehler =
            QString("scenario is not valid JSON (line %1, column %2): %3").arg(zeile).arg(spalte).arg(pe.errorString());
        return std::nullopt;
    }
    // A valid document whose top level is an array or a scalar is rejected here.
    if (!doc.isObject()) {
        fehler = "scenario: expected a JSON object with \"devices\"";
        return std::nullopt;
    }
    // Only Lesefehler is caught; the first reading problem becomes the error text and the result
    // is empty.
    try {
        return LeseWurzel(doc.object(), jetzt);
    } catch (const Lesefehler& f) {
        fehler = "scenario: " + f.text;
    }
    return std::nullopt;
}

std::optional<Szenario> LeseSzenarioDatei(const QString& pfad, QString& fehler, double jetzt)
{
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) {
        fehler = "cannot read scenario file " + pfad + ": " + datei.errorString();
        return std::nullopt;
    }
    // Read and parse errors both get the path in front.
    auto s = LeseSzenario(datei.readAll(), fehler, jetzt);
    if (!s)
        fehler = pfad + ": " + fehler;
    return s;
}

} // namespace kovra::sim
