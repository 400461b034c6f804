/*
 * Reads and writes the program's settings in a per-user INI file through QSettings, every value
 * addressed as "section/key". Each call opens a fresh QSettings through Speicher; port names live
 * in a second file of their own. Text is parsed strictly: whole numbers through Ganzzahl, flags as
 * true/false or as numbers, and an unparsable or missing value gives the caller's default. The
 * window, export, comment and print groups are each read and written through one Eintrag table, so
 * a key is spelled once for both directions. The recent file list is kept in numbered slots, and
 * the broker settings are handled key by key with a range check on the port.
 */
#include "settings/Einstellungen.h"

#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QSettings>

#include <optional>
#include <span>
#include <variant>

namespace kovra::Einstellungen {
namespace {

const QString kProgramm = QStringLiteral("KOVRA");
const QString kPortnamen = QStringLiteral("CV_COMPorts");
const QString kInterface = QStringLiteral("Interface");
const QString kRecent = QStringLiteral("Recent Files");
const QString kInternational = QStringLiteral("International");
const QString kMdi = QStringLiteral("MDI Settings");
const QString kExport = QStringLiteral("Exportsettings");
const QString kOptionen = QStringLiteral("Options");
const QString kDruck = QStringLiteral("Print");

QString Pfad(const QString& abschnitt, const QString& schluessel)
{
    return abschnitt + QLatin1Char('/') + schluessel;
}

// The organization and application name are the same, so each name picks one INI file; kPortnamen
// selects the separate port name file.
QSettings Speicher(const QString& anwendung = kProgramm)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, anwendung, anwendung);
}

QString RecentKey(int i)
{
    // E.g. i = 3 gives "RecentFile3".
    return QStringLiteral("RecentFile%1").arg(i);
}

QString PortnameKey(int16_t port)
{
    // E.g. port 2 gives "Interface/PortName2".
    return Pfad(kInterface, QStringLiteral("PortName%1").arg(port));
}

} // namespace

QString Lese(const QString& abschnitt, const QString& schluessel, const QString& vorgabe)
{
    // A missing key yields vorgabe; any stored value is returned as text.
    return Speicher().value(Pfad(abschnitt, schluessel), vorgabe).toString();
}

bool Vorhanden(const QString& abschnitt, const QString& schluessel)
{
    return Speicher().contains(Pfad(abschnitt, schluessel));
}

namespace {

// A whole number, or nothing. Text after a NUL would be ignored by the
// conversion, so a damaged value like "70\0x" is no number.
std::optional<int> Ganzzahl(const QString& text)
{
    bool ok = false;
    const int wert = text.toInt(&ok);
    return ok && !text.contains(QChar(0)) ? std::optional<int>(wert) : std::nullopt;
}

} // namespace

int LeseZahl(const QString& abschnitt, const QString& schluessel, int vorgabe)
{
    // Surrounding blanks are ignored: " 70 " gives 70, while "7x" or an empty value gives vorgabe.
    return Ganzzahl(Lese(abschnitt, schluessel).trimmed()).value_or(vorgabe);
}

double LeseSingle(const QString& abschnitt, const QString& schluessel, double vorgabe)
{
    bool ok = false;
    // Parsed as float, so the result carries single precision: "0.1" returns double(0.1f), not
    // exactly 0.1.
    const float wert = Lese(abschnitt, schluessel).trimmed().toFloat(&ok);
    return ok ? double(wert) : vorgabe;
}

bool LeseBool(const QString& abschnitt, const QString& schluessel, bool vorgabe)
{
    // Accepts "true"/"false" in any case or a whole number, where any nonzero number such as "-3"
    // is true; anything else, e.g. "yes", gives vorgabe.
    const QString text = Lese(abschnitt, schluessel).trimmed();
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<int> zahl = Ganzzahl(text);
    return zahl ? *zahl != 0 : vorgabe;
}

void Schreibe(const QString& abschnitt, const QString& schluessel, const QString& wert)
{
    Speicher().setValue(Pfad(abschnitt, schluessel), wert);
}

void Schreibe(const QString& abschnitt, const QString& schluessel, int wert)
{
    Schreibe(abschnitt, schluessel, QString::number(wert));
}

void SchreibeBool(const QString& abschnitt, const QString& schluessel, bool wert)
{
    // Writes the capitalized words, which LeseBool reads back case-insensitively.
    Schreibe(abschnitt, schluessel, wert ? QStringLiteral("True") : QStringLiteral("False"));
}

void Loesche(const QString& abschnitt, const QString& schluessel)
{
    Speicher().remove(Pfad(abschnitt, schluessel));
}

void Sichern()
{
    // Flushes both files, the main one and the port name file.
    Speicher().sync();
    Speicher(kPortnamen).sync();
}

namespace {

// How a flag is stored: 0 or 1 (any other number reads as set), "True" or
// "False", or 1 for portrait and 2 for landscape. Other members are stored
// by their type: int as a whole number, double as a single-precision number,
// QString as text.
enum class Flagge { Zahl, WahrFalsch, Hochformat };

// One stored value of a settings group: its key and the member it fills.
// Reader and writer go through the same table, so each key is spelled once
// and a value written is always read back under the same key.
template <class S>
struct Eintrag {
    const char* schluessel;
    // The member pointer's type selects the LeseWert and SchreibeWert overloads through
    // std::visit.
    std::variant<int S::*, double S::*, bool S::*, QString S::*> glied;
    // Only bool members look at the flag; the int, double and QString overloads ignore it.
    Flagge flagge = Flagge::Zahl;
};

// The member's present value is the default for a missing key.
void LeseWert(const QString& abschnitt, const QString& schluessel, Flagge, int& wert)
{
    wert = LeseZahl(abschnitt, schluessel, wert);
}

void LeseWert(const QString& abschnitt, const QString& schluessel, Flagge, double& wert)
{
    wert = LeseSingle(abschnitt, schluessel, wert);
}

void LeseWert(const QString& abschnitt, const QString& schluessel, Flagge, QString& wert)
{
    wert = Lese(abschnitt, schluessel, wert);
}

void LeseWert(const QString& abschnitt, const QString& schluessel, Flagge flagge, bool& wert)
{
    switch (flagge) {
    case Flagge::WahrFalsch: wert = LeseBool(abschnitt, schluessel, wert); break;
    // A missing key keeps the current value (true is read as 1); any stored number other than 1,
    // not only 2, reads as landscape.
    case Flagge::Hochformat: wert = LeseZahl(abschnitt, schluessel, wert ? 1 : 2) == 1; break;
    // E.g. stored "5" reads as true and is written back as 1.
    case Flagge::Zahl: wert = LeseZahl(abschnitt, schluessel, int(wert)) != 0; break;
    }
}

void SchreibeWert(const QString& abschnitt, const QString& schluessel, Flagge, int wert)
{
    Schreibe(abschnitt, schluessel, wert);
}

void SchreibeWert(const QString& abschnitt, const QString& schluessel, Flagge, double wert)
{
    // Narrowed to float before writing, so the text matches what LeseSingle reads back.
    Schreibe(abschnitt, schluessel, QString::number(float(wert)));
}

void SchreibeWert(const QString& abschnitt, const QString& schluessel, Flagge, const QString& wert)
{
    Schreibe(abschnitt, schluessel, wert);
}

void SchreibeWert(const QString& abschnitt, const QString& schluessel, Flagge flagge, bool wert)
{
    switch (flagge) {
    case Flagge::WahrFalsch: SchreibeBool(abschnitt, schluessel, wert); break;
    case Flagge::Hochformat: Schreibe(abschnitt, schluessel, wert ? 1 : 2); break;
    case Flagge::Zahl: Schreibe(abschnitt, schluessel, int(wert)); break;
    }
}

template <class S>
void Lesen(const QString& abschnitt, std::span<const Eintrag<S>> tabelle, S& ziel)
{
    for (const Eintrag<S>& e : tabelle) {
        const QString schluessel = QLatin1String(e.schluessel);
        // ziel.*glied names the member itself, so the overload assigns straight into the struct.
        std::visit([&](auto glied) { LeseWert(abschnitt, schluessel, e.flagge, ziel.*glied); }, e.glied);
    }
}

template <class S>
void Schreiben(const QString& abschnitt, std::span<const Eintrag<S>> tabelle, const S& quelle)
{
    for (const Eintrag<S>& e : tabelle) {
        const QString schluessel = QLatin1String(e.schluessel);
        std::visit([&](auto glied) { SchreibeWert(abschnitt, schluessel, e.flagge, quelle.*glied); }, e.glied);
    }
}

// Section "MDI Settings". The state comes first: the size and position
// after it are written only for a normal window.
const Eintrag<Fensterplatz> kFensterplatz[] = {
    {"State", &Fensterplatz::zustand}, {"SizeX", &Fensterplatz::breite}, {"SizeY", &Fensterplatz::hoehe},
    {"Top", &Fensterplatz::oben},      {"Left", &Fensterplatz::links},
};

// Section "Exportsettings".
const Eintrag<Exporteinstellungen> kExporteinstellungen[] = {
    {"Column divider", &Exporteinstellungen::spaltentrenner},
    {"Decimal Point", &Exporteinstellungen::dezimalzeichen},
    {"End of line", &Exporteinstellungen::zeilenende},
    {"Date format", &Exporteinstellungen::datumsformat},
    {"Date format unix", &Exporteinstellungen::datumsformatUnix},
    {"Encoding UTF-8", &Exporteinstellungen::utf8},
};

// Section "Options".
const Eintrag<Kommentaroptionen> kKommentaroptionen[] = {
    {"KEY_StandardCommentAutomatic", &Kommentaroptionen::automatisch, Flagge::WahrFalsch},
    {"KEY_StandardCommentOverwrite", &Kommentaroptionen::ueberschreiben, Flagge::WahrFalsch},
    {"KEY_StandardCommentFilename", &Kommentaroptionen::dateiname},
};

// Section "Print".
const Eintrag<Druckeinstellungen> kDruckeinstellungen[] = {
    {"Space Top", &Druckeinstellungen::randOben},
    {"Space bottom", &Druckeinstellungen::randUnten},
    {"Space Left", &Druckeinstellungen::randLinks},
    {"Space Right", &Druckeinstellungen::randRechts},
    {"Option Printdate", &Druckeinstellungen::druckdatum},
    {"Option Remark", &Druckeinstellungen::bemerkung},
    {"Option Path", &Druckeinstellungen::pfad},
    {"Orientation", &Druckeinstellungen::hochformat, Flagge::Hochformat},
    {"Header Picture", &Druckeinstellungen::kopfbild},
    {"Footer Picture", &Druckeinstellungen::fussbild},
    {"Header Picture Filename", &Druckeinstellungen::kopfbildDatei},
    {"Footer Picture Filename", &Druckeinstellungen::fussbildDatei},
};

} // namespace

namespace {
const QString kLanguage = QStringLiteral("Language");
const QString kPort = QStringLiteral("Port");
} // namespace

QString LeseSprachcode()
{
    return Lese(kInternational, kLanguage, QStringLiteral("NONE"));
}

void SchreibeSprachcode(const QString& code)
{
    Schreibe(kInternational, kLanguage, code);
}

Fensterplatz LeseFensterplatz()
{
    Fensterplatz p;
    // The template argument is given explicitly because S cannot be deduced through the
    // array-to-span conversion.
    Lesen<Fensterplatz>(kMdi, kFensterplatz, p);
    return p;
}

void SchreibeFensterplatz(const Fensterplatz& p)
{
    const std::span<const Eintrag<Fensterplatz>> tabelle(kFensterplatz);
    // Only the state entry is written first; with a state other than 0 the previously stored size
    // and position stay as they were.
    Schreiben(kMdi, tabelle.first(1), p);
    if (p.zustand != 0)
        return;
    Schreiben(kMdi, tabelle.subspan(1), p);
}

namespace {

// A stored number that does not fit 16 bits counts as not stored.
int16_t LeseInt16(const QString& abschnitt, const QString& schluessel)
{
    const int wert = LeseZahl(abschnitt, schluessel, 0);
    // Missing, unparsable or out-of-range values all give 0, e.g. 40000 reads as 0.
    return wert >= INT16_MIN && wert <= INT16_MAX ? int16_t(wert) : int16_t(0);
}

} // namespace

int16_t LesePort()
{
    return LeseInt16(kInterface, kPort);
}

void SchreibePort(int16_t port)
{
    Schreibe(kInterface, kPort, port);
}

int16_t LeseZusatzverzoegerung(int16_t port)
{
    // E.g. port 3 reads key "Interface/AdditionalDelay3".
    return LeseInt16(kInterface, QStringLiteral("AdditionalDelay%1").arg(port));
}

QString LesePortname(int16_t port)
{
    // Without a stored name, text number 8 is returned as the name.
    return Speicher(kPortnamen).value(PortnameKey(port), LadeText(8)).toString();
}

void SchreibePortname(int16_t port, const QString& name)
{
    // Cut to 50 characters first, then leading spaces are dropped, so the stored name can be
    // shorter than 50; trailing spaces remain.
    QString text = name.left(50);
    qsizetype erstes = 0;
    while (erstes < text.size() && text[erstes] == QLatin1Char(' '))
        ++erstes;
    Speicher(kPortnamen).setValue(PortnameKey(port), text.mid(erstes));
}

QStringList LetzteDateien()
{
    QSettings s = Speicher();
    s.beginGroup(kRecent);
    QStringList dateien;
    // An empty first slot counts as an empty list even if later slots hold paths; after that,
    // empty slots are simply skipped.
    if (s.value(RecentKey(1)).toString().isEmpty())
        return dateien;
    for (int i = 1; i <= kLetzteDateienMax; ++i) {
        const QString pfad = s.value(RecentKey(i)).toString();
        if (!pfad.isEmpty())
            dateien << pfad;
    }
    return dateien;
}

namespace {

// Writes the list into slots 1..n and empties the slots after it, so a list
// with gaps (a damaged or hand-edited file) comes out whole.
void SchreibeLetzteDateien(const QStringList& dateien)
{
    QSettings s = Speicher();
    s.beginGroup(kRecent);
    for (int i = 1; i <= kLetzteDateienMax; ++i) {
        if (i <= dateien.size())
            s.setValue(RecentKey(i), dateien[i - 1]);
        else
            s.remove(RecentKey(i));
    }
}

} // namespace

bool LetzteDateiHinzufuegen(const QString& pfad)
{
    QStringList dateien = LetzteDateien();
    // A path already listed is neither added nor moved to the front, and nothing is written.
    if (dateien.contains(pfad))
        return false;
    dateien.prepend(pfad);
    // Newest first, cut to kLetzteDateienMax, so in a full list the oldest entry drops out.
    SchreibeLetzteDateien(dateien.mid(0, kLetzteDateienMax));
    return true;
}

bool LetzteDateiEntfernen(const QString& pfad)
{
    QStringList dateien = LetzteDateien();
    // Only the first matching entry is removed; for an unknown path nothing is written and the
    // result is false.
    if (!dateien.removeOne(pfad))
        return false;
    SchreibeLetzteDateien(dateien);
    return true;
}

Exporteinstellungen VorgabeExporteinstellungen()
{
    Exporteinstellungen e;
    // The decimal point follows the regional separator.
    e.dezimalzeichen = Zustand().Dezimaltrenner == QLatin1String(",") ? 1 : 2;
    return e;
}

Exporteinstellungen LeseExporteinstellungen()
{
    // Stored values override the regional default only for the keys that exist.
    Exporteinstellungen e = VorgabeExporteinstellungen();
    Lesen<Exporteinstellungen>(kExport, kExporteinstellungen, e);
    return e;
}

void SchreibeExporteinstellungen(const Exporteinstellungen& e)
{
    Schreiben<Exporteinstellungen>(kExport, kExporteinstellungen, e);
}

Kommentaroptionen LeseKommentaroptionen()
{
    Kommentaroptionen k;
    Lesen<Kommentaroptionen>(kOptionen, kKommentaroptionen, k);
    return k;
}

void SchreibeKommentaroptionen(const Kommentaroptionen& k)
{
    Schreiben<Kommentaroptionen>(kOptionen, kKommentaroptionen, k);
}

Druckeinstellungen LeseDruckeinstellungen()
{
    Druckeinstellungen d;
    Lesen<Druckeinstellungen>(kDruck, kDruckeinstellungen, d);
    return d;
}

void SchreibeDruckeinstellungen(const Druckeinstellungen& d)
{
    Schreiben<Druckeinstellungen>(kDruck, kDruckeinstellungen, d);
}

namespace {
const QString kMqtt = QStringLiteral("MQTT");
const QString kMqttAktiv = QStringLiteral("Enabled");
const QString kMqttHost = QStringLiteral("Host");
const QString kMqttPort = QStringLiteral("Port");
const QString kMqttTls = QStringLiteral("TLS");
const QString kMqttCa = QStringLiteral("CA file");
const QString kMqttZertifikat = QStringLiteral("Client certificate");
const QString kMqttSchluessel = QStringLiteral("Client key");
const QString kMqttBenutzer = QStringLiteral("User");
const QString kMqttPraefix = QStringLiteral("Prefix");
const QString kMqttStation = QStringLiteral("Station");
const QString kMqttAuslesungen = QStringLiteral("Publish read-outs");
const QString kMqttLive = QStringLiteral("Publish live values");
const QString kMqttInstrumente = QStringLiteral("Instruments");
} // namespace

Brokereinstellungen LeseBrokereinstellungen()
{
    Brokereinstellungen b;
    b.aktiv = LeseBool(kMqtt, kMqttAktiv, b.aktiv);
    b.host = Lese(kMqtt, kMqttHost);
    b.port = LeseZahl(kMqtt, kMqttPort, b.port);
    // A missing, unparsable or out-of-range port falls back to 1883, so the dialog's 1..65535 spin
    // box always accepts the value.
    if (b.port < 1 || b.port > 65535)
        b.port = 1883;
    b.tls = LeseBool(kMqtt, kMqttTls, b.tls);
    b.caDatei = Lese(kMqtt, kMqttCa);
    b.zertifikat = Lese(kMqtt, kMqttZertifikat);
    b.schluessel = Lese(kMqtt, kMqttSchluessel);
    b.benutzer = Lese(kMqtt, kMqttBenutzer);
    b.praefix = Lese(kMqtt, kMqttPraefix, b.praefix);
    b.station = Lese(kMqtt, kMqttStation);
    b.auslesungen = LeseBool(kMqtt, kMqttAuslesungen, b.auslesungen);
    b.live = LeseBool(kMqtt, kMqttLive, b.live);
    b.instrumente = Lese(kMqtt, kMqttInstrumente);
    return b;
}

void SchreibeBrokereinstellungen(const Brokereinstellungen& b)
{
    // The password is not among the keys written; only these thirteen values go to the "MQTT"
    // section.
    SchreibeBool(kMqtt, kMqttAktiv, b.aktiv);
    Schreibe(kMqtt, kMqttHost, b.host);
    Schreibe(kMqtt, kMqttPort, b.port);
    SchreibeBool(kMqtt, kMqttTls, b.tls);
    Schreibe(kMqtt, kMqttCa, b.caDatei);
    Schreibe(kMqtt, kMqttZertifikat, b.zertifikat);
    Schreibe(kMqtt, kMqttSchluessel, b.schluessel);
    Schreibe(kMqtt, kMqttBenutzer, b.benutzer);
    Schreibe(kMqtt, kMqttPraefix, b.praefix);
    Schreibe(kMqtt, kMqttStation, b.station);
    SchreibeBool(kMqtt, kMqttAuslesungen, b.auslesungen);
    SchreibeBool(kMqtt, kMqttLive, b.live);
    Schreibe(kMqtt, kMqttInstrumente, b.instrumente);
}

} // namespace kovra::Einstellungen
