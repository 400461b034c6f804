/*
 * Builds CSV exports of a data set and saves them to disk. ExportformatAus turns stored settings
 * into an Exportformat. ExportKopf writes the header lines, and ExportErzeugen sends that header
 * and then the records to a sink; the records are cut into pieces, made on up to two lanes and
 * delivered in order. ExportText collects the sink's bytes in memory, ExportSchreiben streams them
 * into a Zieldatei after checking characters and folder, and DateiExportieren wraps that in file
 * dialog, progress window and messages. Exportstrom writes single records with the same line
 * writer.
 */
#include "data/Export.h"

#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Codepage.h"
#include "common/Dateiwahl.h"
#include "common/Datum.h"
#include "common/Hilfsfunktionen.h"
#include "common/Zieldatei.h"
#include "common/Zweibahnig.h"
#include "data/BmdDatei.h"
#include "data/Exportzeilen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace kovra {
namespace {

// A quoted cell; a quote inside is doubled so that the cell stays one cell.
QString Zitat(const QString& text)
{
    // Each quote becomes two, so a"b is written as "a""b".
    QString t = text;
    t.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString GeschuetztesZitat(const QString& text)
{
    // Texts taken from the data set, such as captions, units and comment lines, get the formula
    // guard before quoting.
    return Zitat(FormelSicher(text));
}

} // namespace

Exportdatum DatumsartImDialog(const Exporteinstellungen& e)
{
    // The Unix field is checked first, so it decides when both fields are -1.
    if (e.datumsformatUnix == -1)
        return Exportdatum::Unix;
    if (e.datumsformat == -1)
        return Exportdatum::Text;
    return Exportdatum::Zahl;
}

void SetzeDatumsart(Exporteinstellungen& e, Exportdatum art)
{
    // The dialog keeps its choice as -1 in one of two fields; Zahl sets both to 0.
    e.datumsformat = art == Exportdatum::Text ? -1 : 0;
    e.datumsformatUnix = art == Exportdatum::Unix ? -1 : 0;
}

QString DatumsBeispiel(Exportdatum art, double datum, const QLocale& locale)
{
    const QDateTime zeit = Datum::ZuQDateTime(datum);
    const QString q = QStringLiteral("\"");
    switch (art) {
    // Unix dates use a fixed year-month-day form, whatever the locale.
    case Exportdatum::Unix: return q + zeit.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + q;
    case Exportdatum::Text:
        return q + locale.toString(zeit.date(), KurzesDatumsformat(locale)) + q + QLatin1Char(',') + q
               + locale.toString(zeit.time(), LangesZeitformat(locale)) + q;
    case Exportdatum::Zahl: break;
    }
    // Plain digits without grouping, with the system's decimal separator.
    return QString::number(datum, 'g', 15).replace(QLatin1Char('.'), locale.decimalPoint());
}

Exportformat ExportformatAus(const Exporteinstellungen& e, const QLocale& locale)
{
    Exportformat f;
    // Index 0 to 3 picks comma, tab, semicolon or space; any other value falls back to a
    // semicolon.
    static constexpr char kTrenner[] = {',', '\t', ';', ' '};
    f.trenner = e.spaltentrenner >= 0 && e.spaltentrenner <= 3 ? kTrenner[e.spaltentrenner] : ';';
    // Only 1 selects a comma; every other value gives a point.
    f.dezimalzeichen = e.dezimalzeichen == 1 ? ',' : '.';
    f.zeilenende.clear();
    // zeilenende is a bit set: 1 adds CR and 2 adds LF, so 3 gives CR LF and 0 gives no line end
    // at all.
    if (e.zeilenende & 1)
        f.zeilenende += '\r';
    if (e.zeilenende & 2)
        f.zeilenende += '\n';
    // Any nonzero datumsformat means Text and takes precedence over the Unix field.
    f.datum = e.datumsformat != 0 ? Exportdatum::Text : e.datumsformatUnix != 0 ? Exportdatum::Unix : Exportdatum::Zahl;
    f.locale = locale;
    f.utf8 = e.utf8 != 0;
    return f;
}

QByteArray ExportKodiert(const Exportformat& format, const QString& text)
{
    // Without UTF-8 the text goes through ZuAchtBit into the 8-bit code page.
    return format.utf8 ? text.toUtf8() : ZuAchtBit(text);
}

QString FormelSicher(const QString& text)
{
    if (!text.isEmpty()) {
        const QChar c = text.front();
        // A cell starting with =, +, - or @ gets a leading apostrophe so that a spreadsheet reads
        // it as text: "-5 V" becomes "'-5 V".
        if (c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@'))
            return QLatin1Char('\'') + text;
    }
    return text;
}

namespace {

// Whether the last channel holds L-Id numbers.
bool MitLId(const Messdaten& d)
{
    // With one extra logger channel, the data set's last channel carries L-Id numbers; a set
    // without channels has none.
    return d.ZusLoggerKanaele == 1 && d.DatenKanalzahl() >= 1;
}

// The channels a file may hold: fewer data channels than its instrument has
// can be written, the instrument's channels beyond them cannot.
int Exportkanaele(const Exportquelle& quelle, const Messdaten& d)
{
    const bool lid = MitLId(d);
    const int geraetekanaele = quelle.geraet ? int(quelle.geraet->kanaele.size()) : 0;
    // Example: an instrument with 4 channels and a data set of 5 channels whose last is L-Id gives
    // min(4, 5 - 1) = 4; without an instrument the result is 0.
    return std::min(geraetekanaele, d.DatenKanalzahl() - (lid ? 1 : 0));
}

const Messdaten& DatenVon(const Exportquelle& quelle)
{
    // A null data pointer reads as an empty data set, so the header and the record loop see zero
    // records.
    static const Messdaten kLeer;
    return quelle.daten ? *quelle.daten : kLeer;
}

} // namespace

QByteArray ExportKopf(const Exportquelle& quelle, const Exportformat& format)
{
    const Messdaten& d = DatenVon(quelle);
    const QChar D = QLatin1Char(format.trenner);
    const QString E = QString::fromLatin1(format.zeilenende);
    const QString crlf = QStringLiteral("\r\n");
    const bool lid = MitLId(d);
    const int K = Exportkanaele(quelle, d);

    // The stored program version is used; ProgVersionText only fills in when it is empty.
    const QString version = Zustand().ProgVersion.isEmpty() ? ProgVersionText() : Zustand().ProgVersion;
    QString kopf;
    kopf += Zitat(LadeText(960) + QStringLiteral("KOVRA ") + version) + E;
    kopf += Zitat(LadeText(961) + quelle.titel) + E + E;
    kopf += Zitat(LadeText(900)) + E;
    // One line per exported channel: number, caption and unit.
    for (int i = 1; i <= K; ++i) {
        kopf += D + Zitat(LadeText(911) + QLatin1Char(' ') + QString::number(i)) + D
                + GeschuetztesZitat(d.DatenMessart.value(i - 1)) + D + GeschuetztesZitat(d.DatenEinheit.value(i - 1))
                + crlf;
    }
    // The comment block appears only when there is a comment.
    if (!quelle.kommentar.isEmpty()) {
        kopf += E + Zitat(LadeText(932)) + E;
        // Lines end with CR LF in the comment box; a bare LF or CR counts too.
        QString kommentar = quelle.kommentar;
        // CR LF becomes LF first, then every remaining CR does, so "a\r\nb\rc" splits into three
        // lines.
        kommentar.replace(crlf, QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        for (const QString& zeile : kommentar.split(QLatin1Char('\n')))
            kopf += D + GeschuetztesZitat(zeile) + E;
    }
    kopf += E + E;
    kopf += Zitat(LadeText(931)) + E;
    // The column line: record number and date, the time only for text dates, then one column per
    // channel and the L-Id column last.
    kopf += Zitat(LadeText(908)) + D + Zitat(LadeText(909));
    if (format.datum == Exportdatum::Text)
        kopf += D + Zitat(LadeText(910));
    for (int i = 1; i <= K; ++i)
        kopf += D + Zitat(LadeText(911) + QLatin1Char(' ') + QString::number(i));
    if (lid)
        kopf += D + Zitat(LadeText(956)) + crlf;
    kopf += E;

    // UTF-8 output starts with the byte order mark EF BB BF; 8-bit output has none.
    QByteArray puffer = format.utf8 ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray();
    puffer += ExportKodiert(format, kopf);
    return puffer;
}

QString ExportKopfHinweis(const Exportquelle& quelle, const Exportformat& format)
{
    // Only 8-bit output can lose characters. The hint covers the title, which ExportSchreiben does
    // not check before writing.
    if (format.utf8)
        return {};
    const QString fremd = FremdeZeichen(quelle.titel);
    if (fremd.isEmpty())
        return {};
    return LadeText(1791).arg(CodepageName(), quelle.titel, fremd);
}

// format is declared before zeilen, so it is built first, and zeilen is given the member rather
// than the caller's argument f.
struct Exportstrom::Innen {
    Innen(const Exportquelle& quelle, const Exportformat& f)
        : format(f), zeilen(DatenVon(quelle), format, Exportkanaele(quelle, DatenVon(quelle)), MitLId(DatenVon(quelle)))
    {
    }
    // The line writer keeps a reference to the format: it lives here.
    Exportformat format;
    Exportzeilen zeilen;
};

Exportstrom::Exportstrom(const Exportquelle& quelle, const Exportformat& format)
    : m(std::make_unique<Innen>(quelle, format))
{
}

Exportstrom::~Exportstrom() = default;

void Exportstrom::Anhaengen(QByteArray& ziel, int32_t i)
{
    // Writes record i alone, as the range from i to i.
    m->zeilen.Anhaengen(ziel, i, i);
}

bool ExportErzeugen(const Exportquelle& quelle, const Exportformat& format,
                    const std::function<bool(QByteArrayView)>& senke,
                    const std::function<void(int prozent)>& fortschritt, const Exportaufteilung& aufteilung)
{
    const Messdaten& d = DatenVon(quelle);
    const int K = Exportkanaele(quelle, d);
    const bool lid = MitLId(d);
    // The header goes to the sink first; a sink that refuses it ends the export at once with
    // false.
    if (!senke(ExportKopf(quelle, format)))
        return false;

    // --- Records, piece by piece on up to two threads, written in order ------------
    const int32_t N = d.Datensaetze();
    const int32_t stueckgroesse = std::max<int32_t>(aufteilung.datensaetze, 1);
    // Pieces are counted by rounding up, in 64 bits so that N + size - 1 cannot overflow. N = 2500
    // with 1000 records a piece gives 3 pieces: records 1-1000, 1001-2000 and 2001-2500. With N =
    // 0 there is no piece, so the progress division never runs.
    const int32_t stuecke = int32_t((qint64(N) + stueckgroesse - 1) / stueckgroesse);
    // Each lane has its own line writer, so the two lanes share no writer.
    Exportzeilen bahn0(d, format, K, lid), bahn1(d, format, K, lid);
    return Zweibahnig(
        stuecke, aufteilung.bahnen,
        [&](int bahn, int32_t stueck, QByteArray& ziel) {
            // Piece s starts at record s * size + 1, and its last record is clipped to N.
            const int32_t von = stueck * stueckgroesse + 1;
            (bahn == 0 ? bahn0 : bahn1).Anhaengen(ziel, von, std::min(N, von + stueckgroesse - 1));
        },
        [&](int32_t stueck, QByteArrayView text) {
            // Pieces arrive here in order; a sink that refuses one stops the export.
            if (!senke(text))
                return false;
            if (fortschritt)
                fortschritt(int(std::min<qint64>(N, qint64(stueck + 1) * stueckgroesse) * 100 / N));
            return true;
        });
}

QByteArray ExportText(const Exportquelle& quelle, const Exportformat& format)
{
    QByteArray text;
    // This sink accepts every piece, so the whole export ends up in text.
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
    // In 8-bit mode, captions, L-Id texts and the comment are checked before anything is written;
    // a failure returns kFehlerZeichen with ZeichenPruefen's text, and no file is opened.
    if (!format.utf8) {
        const QString zeichen = ZeichenPruefen(d.DatenMessart.join(QString()) + d.LIDTexte.join(QString())
                                               + quelle.kommentar);
        if (!zeichen.isEmpty())
            return {bmd::kFehlerZeichen, zeichen, {}};
    }
    const QFileInfo info(pfad);
    // A missing folder is reported as kFehlerPfad before any file is opened.
    if (!info.absoluteDir().exists())
        return {bmd::kFehlerPfad, LadeText(1008).arg(QDir::toNativeSeparators(info.absolutePath())), {}};
    const auto nichtSchreibbar = [&pfad](const QString& grund) {
        return Exportergebnis{bmd::kFehlerZugriff, Schreibfehler(pfad, grund), {}};
    };
    Zieldatei datei(pfad);
    if (!datei.Oeffnen())
        return nichtSchreibbar(datei.Fehler());
    const bool ok = ExportErzeugen(
        quelle, format, [&datei](QByteArrayView stueck) { return datei.Schreiben(stueck); }, fortschritt);
    // A failed open, a refused piece or a failed Abschliessen each become kFehlerZugriff, with the
    // Zieldatei's own reason.
    if (!ok || !datei.Abschliessen())
        return nichtSchreibbar(datei.Fehler());
    // Success still carries the title hint, which is empty when every character fits.
    return {0, {}, ExportKopfHinweis(quelle, format)};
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
    // The chosen decimal separator is kept in the program state.
    Zustand().ExportDezimalzeichen = QLatin1Char(format.dezimalzeichen);
    Exportergebnis ergebnis;
    {
        // The progress window and the hourglass live in this block and are gone before any message
        // is shown.
        std::unique_ptr<Fortschritt> fenster = Dialoge().ZeigeFortschritt(LadeText(23));
        Sanduhrzeit sanduhr;
        const Exportquelle quelle{titel, &geraet, &daten, kommentar};
        ergebnis = ExportSchreiben(*pfad, quelle, format, [&fenster](int prozent) {
            if (fenster)
                fenster->SetzeWert(prozent);
        });
    }
    // Errors show as FehlerPraefix, number and description; the hint shows only after a save
    // without error.
    if (ergebnis.nummer != 0)
        Dialoge().Meldung(Meldungsart::Warnung, titel,
                          Zustand().FehlerPraefix + QString::number(ergebnis.nummer) + QStringLiteral(": ")
                              + ergebnis.beschreibung);
    else if (!ergebnis.hinweis.isEmpty())
        Dialoge().Meldung(Meldungsart::Information, titel, ergebnis.hinweis);
    // Every path returns 0, whether or not the export failed.
    return 0;
}

int16_t DateiExportieren(const QString& titel, const Geraetebeschreibung& geraet, const Messdaten& daten,
                         const QString& kommentar)
{
    // Uses the stored export settings.
    return DateiExportieren(titel, geraet, daten, kommentar, Einstellungen::LeseExporteinstellungen());
}

} // namespace kovra
