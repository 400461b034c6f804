#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kovra {

// The per-user settings store. Values are texts addressed by section and key,
// under the application "KOVRA"; the port names live under the separate
// application "CV_COMPorts". A number that is missing or not a number reads as
// its default.
namespace Einstellungen {

QString Lese(const QString& abschnitt, const QString& schluessel, const QString& vorgabe = {});
int LeseZahl(const QString& abschnitt, const QString& schluessel, int vorgabe);
double LeseSingle(const QString& abschnitt, const QString& schluessel, double vorgabe);
bool LeseBool(const QString& abschnitt, const QString& schluessel, bool vorgabe);
bool Vorhanden(const QString& abschnitt, const QString& schluessel);
void Schreibe(const QString& abschnitt, const QString& schluessel, const QString& wert);
void Schreibe(const QString& abschnitt, const QString& schluessel, int wert);
void SchreibeBool(const QString& abschnitt, const QString& schluessel, bool wert);
void Loesche(const QString& abschnitt, const QString& schluessel);

// Forces everything written so far onto disk (QSettings writes lazily).
void Sichern();

// --- Language ---------------------------------------------------------------

QString LeseSprachcode(); // "NONE" when nothing is stored
void SchreibeSprachcode(const QString& code);

// --- Main-window placement ----------------------------------------------------

struct Fensterplatz {
    int zustand = 2;      // 0 normal, 1 minimised, 2 maximised
    double breite = 9000; // twips
    double hoehe = 6000;
    double oben = 0;
    double links = 0;

    bool operator==(const Fensterplatz&) const = default;
};
Fensterplatz LeseFensterplatz();
// Writes the state, and size and position only when the state is normal.
void SchreibeFensterplatz(const Fensterplatz& platz);

// --- Interface ----------------------------------------------------------------

int16_t LesePort(); // 0 when none is configured
void SchreibePort(int16_t port);
int16_t LeseZusatzverzoegerung(int16_t port);
QString LesePortname(int16_t port); // text 8 when none is stored
// Stores the first 50 characters without leading blanks.
void SchreibePortname(int16_t port, const QString& name);

// --- Recent files ---------------------------------------------------------------

inline constexpr int kLetzteDateienMax = 4;

// The stored paths, newest first, as the recent-file menus show them.
QStringList LetzteDateien();
// A path already listed keeps its place; otherwise it becomes the first entry
// and the oldest of four falls out. Returns whether the list changed.
bool LetzteDateiHinzufuegen(const QString& pfad);
// Removes the path and moves the later entries up. Returns whether it changed.
bool LetzteDateiEntfernen(const QString& pfad);

// --- Export options -------------------------------------------------------------

struct Exporteinstellungen {
    int spaltentrenner = 2;   // 0 comma, 1 tab, 2 semicolon, 3 blank
    int dezimalzeichen = 2;   // 1 comma, 2 point
    int zeilenende = 3;       // 1 CR + 2 LF
    int datumsformat = 1;     // -1 dates as text, otherwise numbers
    int datumsformatUnix = 0; // -1 Unix dates
    int utf8 = 0;             // -1 UTF-8 with a byte-order mark

    bool operator==(const Exporteinstellungen&) const = default;
};
// The settings before any were stored: semicolons, the regional decimal
// separator, CR LF, day numbers, the 8-bit code page. The command line
// starts from these, so its output does not change with the desktop's
// stored choices.
Exporteinstellungen VorgabeExporteinstellungen();
Exporteinstellungen LeseExporteinstellungen();
void SchreibeExporteinstellungen(const Exporteinstellungen& e);

// --- Comment template options -----------------------------------------------------

struct Kommentaroptionen {
    bool automatisch = false;
    bool ueberschreiben = false;
    QString dateiname;

    bool operator==(const Kommentaroptionen&) const = default;
};
Kommentaroptionen LeseKommentaroptionen();
void SchreibeKommentaroptionen(const Kommentaroptionen& k);

// --- Print options ------------------------------------------------------------------

struct Druckeinstellungen {
    QString randOben = QStringLiteral("5"), randUnten = QStringLiteral("5");
    QString randLinks = QStringLiteral("15"), randRechts = QStringLiteral("5");
    bool druckdatum = true, bemerkung = true, pfad = true;
    bool hochformat = true;
    bool kopfbild = true, fussbild = true;
    QString kopfbildDatei, fussbildDatei;

    bool operator==(const Druckeinstellungen&) const = default;
};
Druckeinstellungen LeseDruckeinstellungen();
void SchreibeDruckeinstellungen(const Druckeinstellungen& d);

// --- MQTT broker (section "MQTT"; the password is never stored here) ---------------

struct Brokereinstellungen {
    bool aktiv = false;
    QString host;
    int port = 1883;
    bool tls = false;
    QString caDatei, zertifikat, schluessel;
    QString benutzer;
    QString praefix = QStringLiteral("kovralog");
    QString station;
    bool auslesungen = true;
    bool live = true;
    QString instrumente; // ID numbers in hex, comma-separated; empty: all
};
Brokereinstellungen LeseBrokereinstellungen();
void SchreibeBrokereinstellungen(const Brokereinstellungen& b);

} // namespace Einstellungen
} // namespace kovra
