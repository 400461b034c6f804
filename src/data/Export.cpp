#include "data/Export.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Codepage.h"
#include "common/Dateiwahl.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "common/Zieldatei.h"
#include "data/BmdDatei.h"
#include "settings/Regionalwerte.h"
#include "text/Texte.h"

#include <QDir>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <map>
#include <unordered_map>

namespace kovra {
namespace {

constexpr char Q = '"';
// Pieces handed to the file: large enough that writing costs nothing next to
// formatting, small enough that a big export does not hold the whole text.
constexpr qsizetype kStueck = qsizetype(4) << 20;
constexpr qint64 kMsProTag = 86400 * 1000;
// Values above this are instrument error codes.
constexpr double kFehlerwertGrenze = 99999999.0;

// A quoted cell; a quote inside is doubled so that the cell stays one cell.
QString Zitat(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString GeschuetztesZitat(const QString& text)
{
    return Zitat(FormelSicher(text));
}

// Day and milliseconds of a day number, split exactly as Datum::ZuQDateTime
// does so that texts match the table. False for values no calendar holds.
bool Zerlegen(double datum, qint64& tag, int& ms)
{
    if (!std::isfinite(datum) || std::fabs(datum) > 1e8)
        return false;
    const double tage = std::trunc(datum);
    const double bruch = std::fabs(datum - tage);
    qint64 m = std::llround(bruch * Datum::kSekundenProTag * 1000.0);
    tag = qint64(tage);
    if (m >= kMsProTag) {
        m -= kMsProTag;
        tag += 1;
    }
    ms = int(m);
    return true;
}

void ZweiZiffern(QByteArray& ziel, int wert)
{
    ziel.append(char('0' + wert / 10)).append(char('0' + wert % 10));
}

// Turns the time stamps of the records into cell texts, remembering the last
// day: records of one day share their date text.
class Datumszellen {
public:
    explicit Datumszellen(const Exportformat& format)
        : m_format(format),
          m_datumsformat(KurzesDatumsformat(format.locale)),
          m_zeitformat(LangesZeitformat(format.locale))
    {
        // A time format without milliseconds shows whole seconds only.
        m_sekundenGenau = format.datum == Exportdatum::Text && !m_zeitformat.contains(QLatin1Char('z'));
        if (m_sekundenGenau)
            m_zeiten.resize(86400);
    }

    void Anhaengen(QByteArray& ziel, double datum)
    {
        ziel.append(m_format.trenner);
        if (m_format.datum == Exportdatum::Zahl) {
            ExportZahlAnhaengen(ziel, datum, m_format.dezimalzeichen);
            return;
        }
        qint64 tag = 0;
        int ms = 0;
        if (!Zerlegen(datum, tag, ms)) {
            // No calendar date: empty cells keep the columns in place.
            ziel.append(Q).append(Q);
            if (m_format.datum == Exportdatum::Text)
                ziel.append(m_format.trenner).append(Q).append(Q);
            return;
        }
        if (tag != m_tag || m_tagText.isEmpty()) {
            m_tag = tag;
            const QDate d = QDate(1899, 12, 30).addDays(tag);
            m_tagText = m_format.datum == Exportdatum::Unix
                            ? d.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                            : ExportKodiert(m_format, m_format.locale.toString(d, m_datumsformat));
        }
        ziel.append(Q).append(m_tagText);
        if (m_format.datum == Exportdatum::Unix) {
            const int s = ms / 1000;
            ziel.append(' ');
            ZweiZiffern(ziel, s / 3600);
            ziel.append(':');
            ZweiZiffern(ziel, s / 60 % 60);
            ziel.append(':');
            ZweiZiffern(ziel, s % 60);
            ziel.append(Q);
            return;
        }
        ziel.append(Q).append(m_format.trenner).append(Q);
        if (m_sekundenGenau) {
            // Whole seconds repeat from day to day: each is formatted once.
            QByteArray& text = m_zeiten[std::size_t(ms / 1000)];
            if (text.isEmpty())
                text = ExportKodiert(m_format, m_format.locale.toString(
                                                   QTime::fromMSecsSinceStartOfDay(ms / 1000 * 1000), m_zeitformat));
            ziel.append(text);
        } else {
            ziel.append(ExportKodiert(
                m_format, m_format.locale.toString(QTime::fromMSecsSinceStartOfDay(ms), m_zeitformat)));
        }
        ziel.append(Q);
    }

private:
    const Exportformat& m_format;
    QString m_datumsformat, m_zeitformat;
    qint64 m_tag = 0;
    QByteArray m_tagText;
    bool m_sekundenGenau = false;
    std::vector<QByteArray> m_zeiten;
};

} // namespace

Exportdatum DatumsartImDialog(const Exporteinstellungen& e)
{
    if (e.datumsformatUnix == -1)
        return Exportdatum::Unix;
    if (e.datumsformat == -1)
        return Exportdatum::Text;
    return Exportdatum::Zahl;
}

void SetzeDatumsart(Exporteinstellungen& e, Exportdatum art)
{
    e.datumsformat = art == Exportdatum::Text ? -1 : 0;
    e.datumsformatUnix = art == Exportdatum::Unix ? -1 : 0;
}

QString DatumsBeispiel(Exportdatum art, double datum, const QLocale& locale)
{
    const QDateTime zeit = Datum::ZuQDateTime(datum);
    const QString q = QStringLiteral("\"");
    switch (art) {
    case Exportdatum::Unix:
        return q + zeit.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + q;
    case Exportdatum::Text:
        return q + locale.toString(zeit.date(), KurzesDatumsformat(locale)) + q + QLatin1Char(',') + q
               + locale.toString(zeit.time(), LangesZeitformat(locale)) + q;
    case Exportdatum::Zahl:
        break;
    }
    // Plain digits without grouping, with the system's decimal separator.
    return QString::number(datum, 'g', 15).replace(QLatin1Char('.'), locale.decimalPoint());
}

Exportformat ExportformatAus(const Exporteinstellungen& e, const QLocale& locale)
{
    Exportformat f;
    static constexpr char kTrenner[] = {',', '\t', ';', ' '};
    f.trenner = e.spaltentrenner >= 0 && e.spaltentrenner <= 3 ? kTrenner[e.spaltentrenner] : ';';
    f.dezimalzeichen = e.dezimalzeichen == 1 ? ',' : '.';
    f.zeilenende.clear();
    if (e.zeilenende & 1)
        f.zeilenende += '\r';
    if (e.zeilenende & 2)
        f.zeilenende += '\n';
    f.datum = e.datumsformat != 0 ? Exportdatum::Text
              : e.datumsformatUnix != 0 ? Exportdatum::Unix
                                        : Exportdatum::Zahl;
    f.locale = locale;
    f.utf8 = e.utf8 != 0;
    return f;
}

QByteArray ExportKodiert(const Exportformat& format, const QString& text)
{
    return format.utf8 ? text.toUtf8() : ZuAchtBit(text);
}

QString FormelSicher(const QString& text)
{
    if (!text.isEmpty()) {
        const QChar c = text.front();
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@'))
            return QLatin1Char('\'') + text;
    }
    return text;
}

void ExportZahlAnhaengen(QByteArray& ziel, double wert, char dezimalzeichen)
{
    // The same steps as ExportZahl, on a stack buffer.
    double ganz = std::trunc(wert);
    const double bruch = wert - ganz;
    double millionstel = std::nearbyint(std::fabs(bruch) * 1e6);
    if (millionstel >= 1e6) {
        ganz += wert < 0 ? -1 : 1;
        millionstel = 0;
    }
    const double betrag = std::fabs(ganz);
    if (!std::isfinite(wert) || betrag >= 9.0e18) {
        // Beyond int64: the rare slow way.
        const QChar alt = ExportDezimalzeichen;
        ExportDezimalzeichen = QLatin1Char(dezimalzeichen);
        ziel.append(ExportZahl(wert).toLatin1());
        ExportDezimalzeichen = alt;
        return;
    }
    char puffer[40];
    char* p = puffer;
    *p++ = wert < 0 ? '-' : ' ';
    p = std::to_chars(p, puffer + sizeof puffer, static_cast<uint64_t>(betrag)).ptr;
    if (millionstel != 0) {
        int m = int(millionstel);
        int stellen = 6;
        while (m % 10 == 0) {
            m /= 10;
            --stellen;
        }
        *p++ = dezimalzeichen;
        for (int i = stellen - 1; i >= 0; --i) {
            p[i] = char('0' + m % 10);
            m /= 10;
        }
        p += stellen;
    }
    ziel.append(puffer, p - puffer);
}

bool ExportErzeugen(const Exportquelle& quelle, const Exportformat& format,
                    const std::function<bool(QByteArrayView)>& senke,
                    const std::function<void(int prozent)>& fortschritt)
{
    static const Messdaten kLeer;
    const Messdaten& d = quelle.daten ? *quelle.daten : kLeer;
    const QChar D = QLatin1Char(format.trenner);
    const QString E = QString::fromLatin1(format.zeilenende);
    const QString crlf = QStringLiteral("\r\n");
    const bool lid = d.ZusLoggerKanaele == 1 && d.DatenKanalzahl() >= 1;
    // Instrument channels; a file may hold fewer data channels than its
    // instrument has, and only those can be written.
    const int geraetekanaele = quelle.geraet ? int(quelle.geraet->kanaele.size()) : 0;
    const int K = std::min(geraetekanaele, d.DatenKanalzahl() - (lid ? 1 : 0));

    // --- Head -----------------------------------------------------------------
    const QString version = ProgVersion.isEmpty() ? ProgVersionText() : ProgVersion;
    QString kopf;
    kopf += Zitat(LadeText(960) + QStringLiteral("KOVRA ") + version) + E;
    kopf += Zitat(LadeText(961) + quelle.titel) + E + E;
    kopf += Zitat(LadeText(900)) + E;
    for (int i = 1; i <= K; ++i) {
        kopf += D + Zitat(LadeText(911) + QLatin1Char(' ') + QString::number(i)) + D
                + GeschuetztesZitat(d.DatenMessart.value(i - 1)) + D
                + GeschuetztesZitat(d.DatenEinheit.value(i - 1)) + crlf;
    }
    if (!quelle.kommentar.isEmpty()) {
        kopf += E + Zitat(LadeText(932)) + E;
        // Lines end with CR LF in the comment box; a bare LF or CR counts too.
        QString kommentar = quelle.kommentar;
        kommentar.replace(crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& zeile : kommentar.split(QLatin1Char('\n')))
            kopf += D + GeschuetztesZitat(zeile) + E;
    }
    kopf += E + E;
    kopf += Zitat(LadeText(931)) + E;
    kopf += Zitat(LadeText(908)) + D + Zitat(LadeText(909));
    if (format.datum == Exportdatum::Text)
        kopf += D + Zitat(LadeText(910));
    for (int i = 1; i <= K; ++i)
        kopf += D + Zitat(LadeText(911) + QLatin1Char(' ') + QString::number(i));
    if (lid)
        kopf += D + Zitat(LadeText(956)) + crlf;
    kopf += E;

    QByteArray puffer = format.utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    puffer += ExportKodiert(format, kopf);
    puffer.reserve(kStueck + 4096);

    // --- Records ------------------------------------------------------------------
    // Error texts and L-Id texts repeat: each is turned into bytes once.
    std::map<double, QByteArray> fehlertexte;
    std::unordered_map<long, QByteArray> lidTexte;
    const double* lidWerte = lid ? d.Kanal(d.DatenKanalzahl()) : nullptr;
    std::vector<const double*> kanaele;
    for (int k = 1; k <= K; ++k)
        kanaele.push_back(d.Kanal(k));
    Datumszellen datum(format);

    const int32_t N = d.Datensaetze();
    const int32_t schritt = std::max<int32_t>(N / 100, 1);
    for (int32_t i = 1; i <= N; ++i) {
        const std::size_t r = std::size_t(i - 1);
        char nummer[16];
        nummer[0] = ' ';
        char* ende = std::to_chars(nummer + 1, nummer + sizeof nummer - 1, i).ptr;
        *ende++ = ' ';
        puffer.append(nummer, ende - nummer);
        datum.Anhaengen(puffer, d.Daten_T(i));
        for (const double* kanal : kanaele) {
            const double wert = kanal[r];
            if (wert > kFehlerwertGrenze) {
                auto it = fehlertexte.find(wert);
                if (it == fehlertexte.end()) {
                    const QString text = quorlink::GetErrorMessageFL(wert, DLLSprache);
                    it = fehlertexte.emplace(wert, ExportKodiert(format, Zitat(text))).first;
                }
                puffer.append(format.trenner).append(it->second);
            } else {
                puffer.append(format.trenner);
                ExportZahlAnhaengen(puffer, wert, format.dezimalzeichen);
            }
        }
        if (lidWerte) {
            const double w = lidWerte[r];
            const long n = std::isfinite(w) && std::fabs(w) < 2e9 ? std::lround(w) : 0;
            auto it = lidTexte.find(n);
            if (it == lidTexte.end())
                it = lidTexte.emplace(n, ExportKodiert(format, FormelSicher(d.ZusLoggerKanal1Text(int(n))))).first;
            puffer.append(format.trenner).append(it->second);
        }
        puffer.append(format.zeilenende);
        if (puffer.size() >= kStueck) {
            if (!senke(puffer))
                return false;
            puffer.resize(0);
        }
        if (fortschritt && i % schritt == 0)
            fortschritt(int(qint64(i) * 100 / N));
    }
    return senke(puffer);
}

QByteArray ExportText(const Exportquelle& quelle, const Exportformat& format)
{
    QByteArray text;
    ExportErzeugen(quelle, format, [&text](QByteArrayView stueck) {
        text.append(stueck);
        return true;
    });
    return text;
}

Exportergebnis ExportSchreiben(const QString& pfad, const Exportquelle& quelle, const Exportformat& format,
                               const std::function<void(int prozent)>& fortschritt)
{
    const Messdaten& d = *quelle.daten;
    const QString zeichen = ZeichenPruefen(quelle.titel + d.DatenMessart.join(QString()) + d.LIDTexte.join(QString())
                                           + quelle.kommentar);
    if (!zeichen.isEmpty())
        return {bmd::kFehlerZeichen, zeichen};
    const QFileInfo info(pfad);
    if (!info.absoluteDir().exists())
        return {bmd::kFehlerPfad, LadeText(1008).arg(QDir::toNativeSeparators(info.absolutePath()))};
    const auto nichtSchreibbar = [&pfad](const QString& grund) {
        return Exportergebnis{bmd::kFehlerZugriff, LadeText(1009).arg(QDir::toNativeSeparators(pfad), grund)};
    };
    Zieldatei datei(pfad);
    if (!datei.Oeffnen())
        return nichtSchreibbar(datei.Fehler());
    const bool ok = ExportErzeugen(
        quelle, format, [&datei](QByteArrayView stueck) { return datei.Schreiben(stueck); }, fortschritt);
    if (!ok || !datei.Abschliessen())
        return nichtSchreibbar(datei.Fehler());
    return {};
}

int16_t DateiExportieren(const QString& titel, const Geraetebeschreibung& geraet, const Messdaten& daten,
                         const QString& kommentar, const Exporteinstellungen& einstellungen)
{
    Dateidialog dialog;
    // "Export: <window>", from the menu item without its key marker and dots.
    dialog.titel = LadeText(109).remove(QLatin1Char('&')).remove(QStringLiteral("...")) + QStringLiteral(": ") + titel;
    dialog.filter = LadeText(402);
    dialog.dateiname = Dateivorschlag(titel, QDate::currentDate(), QStringLiteral("csv"));
    const std::optional<QString> pfad = Dialoge().DateiSpeichern(dialog);
    if (!pfad)
        return 0;

    const Exportformat format = ExportformatAus(einstellungen);
    ExportDezimalzeichen = QLatin1Char(format.dezimalzeichen);
    Exportergebnis ergebnis;
    {
        std::unique_ptr<Fortschritt> fenster = Dialoge().ZeigeFortschritt(LadeText(23));
        Sanduhrzeit sanduhr;
        const Exportquelle quelle{titel, &geraet, &daten, kommentar};
        ergebnis = ExportSchreiben(*pfad, quelle, format, [&fenster](int prozent) {
            if (fenster)
                fenster->SetzeWert(prozent);
        });
    }
    if (ergebnis.nummer != 0)
        Dialoge().Meldung(Meldungsart::Warnung, titel,
                          FehlerPraefix + QString::number(ergebnis.nummer) + QStringLiteral(": ")
                              + ergebnis.beschreibung);
    return 0;
}

int16_t DateiExportieren(const QString& titel, const Geraetebeschreibung& geraet, const Messdaten& daten,
                         const QString& kommentar)
{
    return DateiExportieren(titel, geraet, daten, kommentar, Einstellungen::LeseExporteinstellungen());
}

} // namespace kovra
