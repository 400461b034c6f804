#include "settings/Einstellungen.h"

#include "settings/Regionalwerte.h"
#include "text/Texte.h"

#include <QSettings>

#include <optional>

namespace kovra::Einstellungen {
namespace {

const QString kProgramm = QStringLiteral("KOVRA");
const QString kPortnamen = QStringLiteral("CV_COMPorts");
const QString kInterface = QStringLiteral("Interface");
const QString kRecent = QStringLiteral("Recent Files");

QString Pfad(const QString& abschnitt, const QString& schluessel)
{
    return abschnitt + QLatin1Char('/') + schluessel;
}

QSettings Speicher(const QString& anwendung = kProgramm)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, anwendung, anwendung);
}

QString RecentKey(int i)
{
    return QStringLiteral("RecentFile%1").arg(i);
}

} // namespace

QString Lese(const QString& abschnitt, const QString& schluessel, const QString& vorgabe)
{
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
    return Ganzzahl(Lese(abschnitt, schluessel).trimmed()).value_or(vorgabe);
}

double LeseSingle(const QString& abschnitt, const QString& schluessel, double vorgabe)
{
    bool ok = false;
    const float wert = Lese(abschnitt, schluessel).trimmed().toFloat(&ok);
    return ok ? double(wert) : vorgabe;
}

bool LeseBool(const QString& abschnitt, const QString& schluessel, bool vorgabe)
{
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
    Schreibe(abschnitt, schluessel, wert ? QStringLiteral("True") : QStringLiteral("False"));
}

void Loesche(const QString& abschnitt, const QString& schluessel)
{
    Speicher().remove(Pfad(abschnitt, schluessel));
}

void Sichern()
{
    Speicher().sync();
    Speicher(kPortnamen).sync();
}

QString LeseSprachcode()
{
    return Lese(QStringLiteral("International"), QStringLiteral("Language"), QStringLiteral("NONE"));
}

void SchreibeSprachcode(const QString& code)
{
    Schreibe(QStringLiteral("International"), QStringLiteral("Language"), code);
}

Fensterplatz LeseFensterplatz()
{
    const QString mdi = QStringLiteral("MDI Settings");
    Fensterplatz p;
    p.zustand = LeseZahl(mdi, QStringLiteral("State"), p.zustand);
    p.breite = LeseSingle(mdi, QStringLiteral("SizeX"), p.breite);
    p.hoehe = LeseSingle(mdi, QStringLiteral("SizeY"), p.hoehe);
    p.oben = LeseSingle(mdi, QStringLiteral("Top"), p.oben);
    p.links = LeseSingle(mdi, QStringLiteral("Left"), p.links);
    return p;
}

void SchreibeFensterplatz(const Fensterplatz& p)
{
    const QString mdi = QStringLiteral("MDI Settings");
    Schreibe(mdi, QStringLiteral("State"), p.zustand);
    if (p.zustand != 0)
        return;
    const auto single = [](double v) { return QString::number(float(v)); };
    Schreibe(mdi, QStringLiteral("SizeX"), single(p.breite));
    Schreibe(mdi, QStringLiteral("SizeY"), single(p.hoehe));
    Schreibe(mdi, QStringLiteral("Top"), single(p.oben));
    Schreibe(mdi, QStringLiteral("Left"), single(p.links));
}

namespace {

// A stored number that does not fit 16 bits counts as not stored.
int16_t LeseInt16(const QString& abschnitt, const QString& schluessel)
{
    const int wert = LeseZahl(abschnitt, schluessel, 0);
    return wert >= INT16_MIN && wert <= INT16_MAX ? int16_t(wert) : int16_t(0);
}

} // namespace

int16_t LesePort()
{
    return LeseInt16(kInterface, QStringLiteral("Port"));
}

void SchreibePort(int16_t port)
{
    Schreibe(kInterface, QStringLiteral("Port"), port);
}

int16_t LeseZusatzverzoegerung(int16_t port)
{
    return LeseInt16(kInterface, QStringLiteral("AdditionalDelay%1").arg(port));
}

QString LesePortname(int16_t port)
{
    return Speicher(kPortnamen)
        .value(Pfad(kInterface, QStringLiteral("PortName%1").arg(port)), LadeText(8))
        .toString();
}

void SchreibePortname(int16_t port, const QString& name)
{
    QString text = name.left(50);
    qsizetype erstes = 0;
    while (erstes < text.size() && text[erstes] == QLatin1Char(' '))
        ++erstes;
    Speicher(kPortnamen).setValue(Pfad(kInterface, QStringLiteral("PortName%1").arg(port)), text.mid(erstes));
}

QStringList LetzteDateien()
{
    QSettings s = Speicher();
    s.beginGroup(kRecent);
    QStringList dateien;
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
    if (dateien.contains(pfad))
        return false;
    dateien.prepend(pfad);
    SchreibeLetzteDateien(dateien.mid(0, kLetzteDateienMax));
    return true;
}

bool LetzteDateiEntfernen(const QString& pfad)
{
    QStringList dateien = LetzteDateien();
    if (!dateien.removeOne(pfad))
        return false;
    SchreibeLetzteDateien(dateien);
    return true;
}

Exporteinstellungen LeseExporteinstellungen()
{
    const QString ex = QStringLiteral("Exportsettings");
    Exporteinstellungen e;
    e.spaltentrenner = LeseZahl(ex, QStringLiteral("Column divider"), e.spaltentrenner);
    e.dezimalzeichen = LeseZahl(ex, QStringLiteral("Decimal Point"),
                                Dezimaltrenner == QLatin1String(",") ? 1 : 2);
    e.zeilenende = LeseZahl(ex, QStringLiteral("End of line"), e.zeilenende);
    e.datumsformat = LeseZahl(ex, QStringLiteral("Date format"), e.datumsformat);
    e.datumsformatUnix = LeseZahl(ex, QStringLiteral("Date format unix"), e.datumsformatUnix);
    e.utf8 = LeseZahl(ex, QStringLiteral("Encoding UTF-8"), e.utf8);
    return e;
}

void SchreibeExporteinstellungen(const Exporteinstellungen& e)
{
    const QString ex = QStringLiteral("Exportsettings");
    Schreibe(ex, QStringLiteral("Column divider"), e.spaltentrenner);
    Schreibe(ex, QStringLiteral("Decimal Point"), e.dezimalzeichen);
    Schreibe(ex, QStringLiteral("End of line"), e.zeilenende);
    Schreibe(ex, QStringLiteral("Date format"), e.datumsformat);
    Schreibe(ex, QStringLiteral("Date format unix"), e.datumsformatUnix);
    Schreibe(ex, QStringLiteral("Encoding UTF-8"), e.utf8);
}

Kommentaroptionen LeseKommentaroptionen()
{
    const QString opt = QStringLiteral("Options");
    Kommentaroptionen k;
    k.automatisch = LeseBool(opt, QStringLiteral("KEY_StandardCommentAutomatic"), false);
    k.ueberschreiben = LeseBool(opt, QStringLiteral("KEY_StandardCommentOverwrite"), false);
    k.dateiname = Lese(opt, QStringLiteral("KEY_StandardCommentFilename"));
    return k;
}

void SchreibeKommentaroptionen(const Kommentaroptionen& k)
{
    const QString opt = QStringLiteral("Options");
    SchreibeBool(opt, QStringLiteral("KEY_StandardCommentAutomatic"), k.automatisch);
    SchreibeBool(opt, QStringLiteral("KEY_StandardCommentOverwrite"), k.ueberschreiben);
    Schreibe(opt, QStringLiteral("KEY_StandardCommentFilename"), k.dateiname);
}

Druckeinstellungen LeseDruckeinstellungen()
{
    const QString pr = QStringLiteral("Print");
    const auto haken = [&](const char* key) { return LeseZahl(pr, QLatin1String(key), 1) != 0; };
    Druckeinstellungen d;
    d.randOben = Lese(pr, QStringLiteral("Space Top"), d.randOben);
    d.randUnten = Lese(pr, QStringLiteral("Space bottom"), d.randUnten);
    d.randLinks = Lese(pr, QStringLiteral("Space Left"), d.randLinks);
    d.randRechts = Lese(pr, QStringLiteral("Space Right"), d.randRechts);
    d.druckdatum = haken("Option Printdate");
    d.bemerkung = haken("Option Remark");
    d.pfad = haken("Option Path");
    d.hochformat = LeseZahl(pr, QStringLiteral("Orientation"), 1) == 1;
    d.kopfbild = haken("Header Picture");
    d.fussbild = haken("Footer Picture");
    d.kopfbildDatei = Lese(pr, QStringLiteral("Header Picture Filename"));
    d.fussbildDatei = Lese(pr, QStringLiteral("Footer Picture Filename"));
    return d;
}

void SchreibeDruckeinstellungen(const Druckeinstellungen& d)
{
    const QString pr = QStringLiteral("Print");
    Schreibe(pr, QStringLiteral("Space Top"), d.randOben);
    Schreibe(pr, QStringLiteral("Space bottom"), d.randUnten);
    Schreibe(pr, QStringLiteral("Space Left"), d.randLinks);
    Schreibe(pr, QStringLiteral("Space Right"), d.randRechts);
    Schreibe(pr, QStringLiteral("Option Printdate"), int(d.druckdatum));
    Schreibe(pr, QStringLiteral("Option Remark"), int(d.bemerkung));
    Schreibe(pr, QStringLiteral("Option Path"), int(d.pfad));
    Schreibe(pr, QStringLiteral("Orientation"), d.hochformat ? 1 : 2);
    Schreibe(pr, QStringLiteral("Header Picture"), int(d.kopfbild));
    Schreibe(pr, QStringLiteral("Footer Picture"), int(d.fussbild));
    Schreibe(pr, QStringLiteral("Header Picture Filename"), d.kopfbildDatei);
    Schreibe(pr, QStringLiteral("Footer Picture Filename"), d.fussbildDatei);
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
