// libFuzzer target for the settings readers. Each input becomes both settings
// files (the program's own and the port names) in a private folder, and every
// typed reader runs on it. Built with KOVRA_EINSTELLUNGEN_SAAT it is instead
// the seed writer: settings files as the program's own writers leave them.
//
// Besides "no crash" it checks what the readers promise: a number that is
// missing or not a number reads as its default (numbers compared with a
// reading of the text kept here), the documented defaults of the grouped
// settings, the recent-file list, the start-up order of questions, and that
// recent files and port names written back read as documented.

#include "app/Programmstart.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"

#include "bus/Schnittstelle.h"
#include "settings/Regionalwerte.h"
#include "common/Sprachwahl.h"
#include "text/Texte.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>

using namespace kovra;

namespace {

const QString kProgramm = QStringLiteral("KOVRA");
const QString kPortnamen = QStringLiteral("CV_COMPorts");

// Points the user and system settings at an empty private folder, on a RAM
// disk when there is one: the writers below save through a temporary file
// each time, and the settings of this machine's user must stay untouched.
struct Ordner {
    QTemporaryDir dir;
    QString programmDatei, portDatei;

    explicit Ordner(const QString& vorlage) : dir(vorlage)
    {
        if (!dir.isValid()) {
            std::fprintf(stderr, "einstellungen: no temporary folder\n");
            std::exit(1);
        }
        const QString wurzel = dir.path();
        QDir(wurzel).mkpath(QStringLiteral("user/") + kProgramm);
        QDir(wurzel).mkpath(QStringLiteral("user/") + kPortnamen);
        QDir(wurzel).mkpath(QStringLiteral("system"));
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, wurzel + QStringLiteral("/user"));
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, wurzel + QStringLiteral("/system"));
        programmDatei = QStringLiteral("%1/user/%2/%2.ini").arg(wurzel, kProgramm);
        portDatei = QStringLiteral("%1/user/%2/%2.ini").arg(wurzel, kPortnamen);
    }
};

// scripts/fuzz hands over a folder of its own in KOVRA_FUZZ_ORDNER and
// removes it afterwards, also when a finding ends the run early.
QString Vorlage()
{
    const QString shm = QStringLiteral("/dev/shm");
    QString basis = qEnvironmentVariable("KOVRA_FUZZ_ORDNER");
    if (basis.isEmpty())
        basis = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return basis + QStringLiteral("/kovra-fuzz-XXXXXX");
}

} // namespace

#ifndef KOVRA_EINSTELLUNGEN_SAAT

namespace {

Ordner& Umgebung()
{
    static Ordner o(Vorlage());
    return o;
}

// The settings store rereads a file when its size or time stamp changed.
// Inputs of equal size follow each other within the same millisecond, so
// each one gets a time stamp of its own, far from the clock the writers use.
void Hinlegen(const QString& pfad, QByteArrayView bytes, qint64 nummer)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes.data(), bytes.size()) != bytes.size()
        || !f.flush()
        || !f.setFileTime(QDateTime::fromSecsSinceEpoch(1000000000 + nummer, Qt::UTC),
                          QFileDevice::FileModificationTime)) {
        std::fprintf(stderr, "einstellungen: cannot write %s\n", qPrintable(pfad));
        std::exit(1);
    }
}

// A whole number as the settings hold it: optional sign and decimal digits
// within the int range, blanks around it allowed.
std::optional<int> Ganzzahl(const QString& roh)
{
    const QString t = roh.trimmed();
    qsizetype i = 0;
    const bool negativ = t.startsWith(QLatin1Char('-'));
    if (negativ || t.startsWith(QLatin1Char('+')))
        i = 1;
    if (i >= t.size())
        return std::nullopt;
    int64_t zahl = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return std::nullopt;
        zahl = std::min<int64_t>(zahl * 10 + (t[i].unicode() - '0'), int64_t(1) << 40);
    }
    zahl = negativ ? -zahl : zahl;
    if (zahl < std::numeric_limits<int>::min() || zahl > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(zahl);
}

// The texts the store holds, read once per input with a store object of our
// own: what the typed readers make of them is compared with these.
struct Gespeichert {
    QSettings programm{QSettings::IniFormat, QSettings::UserScope, kProgramm, kProgramm};
    QSettings ports{QSettings::IniFormat, QSettings::UserScope, kPortnamen, kPortnamen};

    QString Text(const QString& s, const char* k) const
    {
        return programm.value(s + QLatin1Char('/') + QLatin1String(k)).toString();
    }
    bool Da(const QString& s, const char* k) const
    {
        return programm.contains(s + QLatin1Char('/') + QLatin1String(k));
    }
};

// Whether `passt` accepts the number the text holds. A text with an
// embedded NUL character ("7\0x") is no number, although Qt alone would
// read the part before the NUL.
template <class P>
bool Passt(const QString& roh, P passt)
{
    return passt(roh.contains(QChar(0)) ? std::nullopt : Ganzzahl(roh));
}

bool ZahlPasst(const QString& roh, int gelesen, int vorgabe)
{
    return Passt(roh, [&](const std::optional<int>& z) { return gelesen == z.value_or(vorgabe); });
}

// A 16-bit number (port, delay): the number when it fits, else 0.
bool KurzPasst(const QString& roh, int16_t gelesen)
{
    return Passt(roh, [&](const std::optional<int>& z) {
        return gelesen == (z && *z >= INT16_MIN && *z <= INT16_MAX ? *z : 0);
    });
}

// Plain decimals ("-12", "3.25") read as the single-precision value of the
// text; texts without any digit read as the default unless they name
// infinity or not-a-number. Other texts (exponents, ...) are left alone.
bool SingleStimmt(const QString& roh, double wert, double vorgabe)
{
    const QString t = roh.trimmed();
    static const QRegularExpression einfach(QStringLiteral("^[+-]?[0-9]{1,15}(\\.[0-9]{1,15})?$"));
    if (einfach.match(t).hasMatch()) {
        const std::string text = t.mid(t.startsWith(QLatin1Char('+')) ? 1 : 0).toStdString();
        double zahl = 0;
        const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), zahl);
        return fehler == std::errc() && ende == text.data() + text.size() && wert == double(float(zahl));
    }
    const bool ziffer = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
    const bool wort = t.contains(QLatin1String("inf"), Qt::CaseInsensitive)
                      || t.contains(QLatin1String("nan"), Qt::CaseInsensitive);
    return ziffer || wort || wert == vorgabe;
}

// "True"/"False" as the writer leaves them, whole numbers as not zero, else
// the default.
bool SchalterPasst(const QString& roh, bool gelesen, bool vorgabe)
{
    const QString t = roh.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return gelesen;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return !gelesen;
    return Passt(roh, [&](const std::optional<int>& z) { return gelesen == (z ? *z != 0 : vorgabe); });
}

void PruefeLetzteDateien(const QStringList& gespeichert, qint64 nummer)
{
    const QStringList liste = Einstellungen::LetzteDateien();
    QStringList erwartet;
    if (!gespeichert[0].isEmpty())
        for (const QString& p : gespeichert)
            if (!p.isEmpty())
                erwartet << p;
    if (liste != erwartet || liste.size() > Einstellungen::kLetzteDateienMax)
        std::abort();

    // Adding and removing rewrite the list whole, gaps in the stored slots
    // included.
    if (!liste.isEmpty() && Einstellungen::LetzteDateiHinzufuegen(liste.last()))
        std::abort();
    QString neu = QStringLiteral("/fuzz/neu %1.bmd").arg(nummer);
    while (liste.contains(neu))
        neu += QLatin1Char('x');
    if (!Einstellungen::LetzteDateiHinzufuegen(neu))
        std::abort();
    const QStringList mitNeu = (QStringList{neu} + liste).mid(0, Einstellungen::kLetzteDateienMax);
    if (Einstellungen::LetzteDateien() != mitNeu)
        std::abort();
    if (!Einstellungen::LetzteDateiEntfernen(neu) || Einstellungen::LetzteDateiEntfernen(neu))
        std::abort();
    if (Einstellungen::LetzteDateien() != mitNeu.mid(1))
        std::abort();
}

void Pruefe(qint64 nummer, QByteArrayView bytes)
{
    const QString mdi = QStringLiteral("MDI Settings");
    const QString iface = QStringLiteral("Interface");
    const QString ex = QStringLiteral("Exportsettings");
    const QString opt = QStringLiteral("Options");
    const QString pr = QStringLiteral("Print");
    const QString intl = QStringLiteral("International");
    const bool ungerade = nummer % 2;

    std::optional<Gespeichert> g;
    g.emplace();

    // The scalar readers; the default alternates between inputs.
    const int vz = ungerade ? -98765 : 43210;
    for (const char* k : {"Port", "AdditionalDelay1"})
        if (!ZahlPasst(g->Text(iface, k), Einstellungen::LeseZahl(iface, QLatin1String(k), vz), vz))
            std::abort();
    const double vs = ungerade ? -98765.5 : 43210.25;
    if (!SingleStimmt(g->Text(mdi, "Top"), Einstellungen::LeseSingle(mdi, QStringLiteral("Top"), vs), vs))
        std::abort();
    const bool schalter = Einstellungen::LeseBool(opt, QStringLiteral("KEY_StandardCommentOverwrite"), ungerade);
    if (!SchalterPasst(g->Text(opt, "KEY_StandardCommentOverwrite"), schalter, ungerade))
        std::abort();

    // Window placement: the documented defaults for what is missing or not a number.
    const Einstellungen::Fensterplatz fv;
    const Einstellungen::Fensterplatz p = Einstellungen::LeseFensterplatz();
    if (!ZahlPasst(g->Text(mdi, "State"), p.zustand, fv.zustand)
        || !SingleStimmt(g->Text(mdi, "SizeX"), p.breite, fv.breite)
        || !SingleStimmt(g->Text(mdi, "SizeY"), p.hoehe, fv.hoehe)
        || !SingleStimmt(g->Text(mdi, "Top"), p.oben, fv.oben)
        || !SingleStimmt(g->Text(mdi, "Left"), p.links, fv.links))
        std::abort();

    // Interface: port 0 and no delay when nothing usable is stored; the port
    // name falls back to text 8.
    const int16_t port = Einstellungen::LesePort();
    if (!KurzPasst(g->Text(iface, "Port"), port))
        std::abort();
    for (const int16_t q : {int16_t(0), int16_t(3), port}) {
        const QByteArray schluessel = "AdditionalDelay" + QByteArray::number(q);
        if (!KurzPasst(g->Text(iface, schluessel.constData()), Einstellungen::LeseZusatzverzoegerung(q)))
            std::abort();
        if (!g->ports.contains(iface + QStringLiteral("/PortName%1").arg(q))
            && (Einstellungen::LesePortname(q) != LadeText(8) || LadeText(8).isEmpty()))
            std::abort();
    }

    // Export options; the decimal sign defaults to the regional one.
    for (const char* trenner : {".", ","}) {
        Zustand().Dezimaltrenner = QLatin1String(trenner);
        const Einstellungen::Exporteinstellungen e = Einstellungen::LeseExporteinstellungen();
        if (!ZahlPasst(g->Text(ex, "Column divider"), e.spaltentrenner, 2)
            || !ZahlPasst(g->Text(ex, "Decimal Point"), e.dezimalzeichen,
                          Zustand().Dezimaltrenner == QLatin1String(",") ? 1 : 2)
            || !ZahlPasst(g->Text(ex, "End of line"), e.zeilenende, 3)
            || !ZahlPasst(g->Text(ex, "Date format"), e.datumsformat, 1)
            || !ZahlPasst(g->Text(ex, "Date format unix"), e.datumsformatUnix, 0))
            std::abort();
    }
    Zustand().Dezimaltrenner = QStringLiteral(".");

    const Einstellungen::Kommentaroptionen k = Einstellungen::LeseKommentaroptionen();
    if (!SchalterPasst(g->Text(opt, "KEY_StandardCommentAutomatic"), k.automatisch, false)
        || !SchalterPasst(g->Text(opt, "KEY_StandardCommentOverwrite"), k.ueberschreiben, false)
        || k.dateiname != g->Text(opt, "KEY_StandardCommentFilename"))
        std::abort();

    // Print options: margins are texts with their defaults, switches are on
    // unless a number says 0, portrait unless the orientation says otherwise.
    const Einstellungen::Druckeinstellungen dv;
    const Einstellungen::Druckeinstellungen d = Einstellungen::LeseDruckeinstellungen();
    const auto rand = [&](const char* key, const QString& v) { return g->Da(pr, key) ? g->Text(pr, key) : v; };
    const auto haken = [&](const char* key, bool gelesen) {
        return Passt(g->Text(pr, key), [&](const std::optional<int>& z) { return gelesen == (z.value_or(1) != 0); });
    };
    const bool hochformat = Passt(g->Text(pr, "Orientation"),
                                  [&](const std::optional<int>& z) { return d.hochformat == (z.value_or(1) == 1); });
    if (d.randOben != rand("Space Top", dv.randOben) || d.randUnten != rand("Space bottom", dv.randUnten)
        || d.randLinks != rand("Space Left", dv.randLinks) || d.randRechts != rand("Space Right", dv.randRechts)
        || !haken("Option Printdate", d.druckdatum) || !haken("Option Remark", d.bemerkung)
        || !haken("Option Path", d.pfad) || !hochformat || !haken("Header Picture", d.kopfbild)
        || !haken("Footer Picture", d.fussbild) || d.kopfbildDatei != g->Text(pr, "Header Picture Filename")
        || d.fussbildDatei != g->Text(pr, "Footer Picture Filename"))
        std::abort();

    const QString code = Einstellungen::LeseSprachcode();
    if (code != (g->Da(intl, "Language") ? g->Text(intl, "Language") : QStringLiteral("NONE")))
        std::abort();

    QStringList gespeichert;
    for (const char* schluessel : {"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"})
        gespeichert << g->Text(QStringLiteral("Recent Files"), schluessel);
    // The writers below must not meet a store object of ours.
    g.reset();

    // Start-up: the language question exactly when no language is stored,
    // the interface question exactly when no port is; a usable language base
    // and its library offset whatever the stored code.
    Zustand().ComPort = 0;
    Zustand().ErsterStart = false;
    Zustand().SprachBasis = 2000;
    int sprachfragen = 0, portfragen = 0;
    LeseStarteinstellungen({[&] { ++sprachfragen; }, [&] { ++portfragen; }});
    if (sprachfragen != (code == QLatin1String("NONE") ? 1 : 0) || portfragen != (port == 0 ? 1 : 0)
        || Zustand().ComPort != port)
        std::abort();
    if (std::find(std::begin(kSprachbasen), std::end(kSprachbasen), Zustand().SprachBasis) == std::end(kSprachbasen)
        || Zustand().DLLSprache != DLLSpracheAusBasis(Zustand().SprachBasis)
        || (SprachBasisAusCode(code) != 0 && Zustand().SprachBasis != SprachBasisAusCode(code)))
        std::abort();
    Zustand().SprachBasis = 2000;
    Zustand().Dezimaltrenner = QStringLiteral(".");

    PruefeLetzteDateien(gespeichert, nummer);

    // A port name is stored as its first 50 characters without leading blanks.
    const QString name = QString::fromUtf8(bytes.first(std::min<qsizetype>(bytes.size(), 80)));
    const int16_t q = port == 0 ? 2 : port;
    Einstellungen::SchreibePortname(q, name);
    QString erwartet = name.left(50);
    while (erwartet.startsWith(QLatin1Char(' ')))
        erwartet.remove(0, 1);
    if (Einstellungen::LesePortname(q) != erwartet)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    static qint64 nummer = 0;
    ++nummer;
    const Ordner& o = Umgebung();
    const QByteArrayView v(reinterpret_cast<const char*>(daten), qsizetype(groesse));
    Hinlegen(o.programmDatei, v, nummer);
    Hinlegen(o.portDatei, v, nummer);
    Pruefe(nummer, v);
    return 0;
}

#else

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: einstellungen_saat FOLDER\n", stderr);
        return 2;
    }
    const QDir ziel(QString::fromLocal8Bit(argv[1]));
    const auto ablegen = [&](const char* name) {
        QFile aus(ziel.filePath(QString::fromLatin1(name)));
        if (!aus.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "einstellungen_saat: cannot write %s\n", name);
            std::exit(1);
        }
        // One input serves both files: the program's settings and the port names.
        Einstellungen::Sichern();
        for (const QString& anwendung : {kProgramm, kPortnamen}) {
            const QSettings s(QSettings::IniFormat, QSettings::UserScope, anwendung, anwendung);
            QFile ein(s.fileName());
            if (ein.open(QIODevice::ReadOnly))
                aus.write(ein.readAll());
        }
    };

    {
        const Ordner o(Vorlage());
        Einstellungen::SchreibeSprachcode(QStringLiteral("ENG"));
        Einstellungen::SchreibePort(3);
        Einstellungen::Schreibe(QStringLiteral("Interface"), QStringLiteral("AdditionalDelay3"), 20);
        Einstellungen::SchreibePortname(3, QStringLiteral("  USB serial adapter"));
        Einstellungen::SchreibeFensterplatz({0, 14400, 9600, 120.5, 90});
        Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("/home/lab/tank 1.bmd"));
        Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("/home/lab/tank 2.bmd"));
        Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("/home/lab/tank 3.bmd"));
        Einstellungen::SchreibeExporteinstellungen({1, 1, 3, -1, 0});
        Einstellungen::SchreibeKommentaroptionen({true, false, QStringLiteral("/home/lab/Vorlage, Tank.txt")});
        Einstellungen::Druckeinstellungen d;
        d.randLinks = QStringLiteral("20");
        d.hochformat = false;
        d.fussbild = false;
        d.kopfbildDatei = QStringLiteral("/home/lab/logo.png");
        Einstellungen::SchreibeDruckeinstellungen(d);
        ablegen("voll.ini");
    }
    {
        // After a first start that was cancelled: maximised window, no port.
        const Ordner o(Vorlage());
        Einstellungen::SchreibeSprachcode(QStringLiteral("CZH"));
        Einstellungen::SchreibeFensterplatz({2, 0, 0, 0, 0});
        Einstellungen::LetzteDateiHinzufuegen(QStringLiteral("C:\\Daten\\Nádrž.bmd"));
        ablegen("erststart.ini");
    }
    return 0;
}

#endif
