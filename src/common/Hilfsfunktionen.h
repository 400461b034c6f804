#pragma once

#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace kovra {

// Waits the given seconds without handling window events.
void Warten(float sekunden);

// The bytes up to the first zero byte, at most 255, in the 8-bit code page.
QString BytesZuText(QByteArrayView puffer);

// The part of a path after its last separator ("\" or "/").
QString DateiNameAusPfad(const QString& pfad);

// Shortens a path for a caption by replacing directories with "...", from the
// innermost outwards, until it fits. The result may stay longer than the limit.
// Returns the length of the shortened text.
int PfadKuerzen(const QString& pfad, QString& gekuerzt, int maxLaenge);
QString PfadGekuerzt(const QString& pfad, int maxLaenge);
// The caption of a file window: the file's full path, shortened to 100
// characters, however the path was given.
QString Dateifenstertitel(const QString& datei);

// The date in the regional order and separator: dd, mm, yyyy.
QString DatumText(double datum);

// The system's general date: short date and long time, the time left out at
// midnight and the date for day 0. DatumZeitLesen reads such a text back (also
// a date or a time alone); nothing when the text is no date.
QString DatumZeitText(double datum);
std::optional<double> DatumZeitLesen(const QString& text);

// The value with exactly 0, 2, 3 or 4 decimals, any other count giving one
// decimal, with the system's decimal separator. Ties round away from zero.
QString FormatDezimal(double wert, int32_t nachkommastellen);
// The same text appended to `ziel`, for long texts of many numbers.
void FormatDezimalAnhaengen(QString& ziel, double wert, int32_t nachkommastellen);
// The decimal separator FormatDezimal writes: the system's.
QChar SystemDezimalzeichen();

// A number for the delimited export: blank or "-", the whole part, and up to
// six decimals without trailing zeros; from 10^21 on the shortest exponent
// form that gives the same double back ("1,5e+300").
QString ExportZahl(double wert);

// "1 h 30 min 15 sec" in the current language.
QString IntervallText(int32_t sekunden);

// A number as the user types it into a box, in the system's format; nothing
// for a text that is no finite number. Group separators are refused: on some
// systems they would turn "12.5" into 125.
std::optional<double> EingabeZahl(const QString& text);

// Reads an interval such as "1h 30min", "90 MIN" or "45 sek" (turned into
// capitals in place); -1 when it cannot be read.
int32_t IntervallLesen(QString& text);

// Geometry is stored in twips; on screen it is in logical pixels.
double PixelZuTwips(double pixel, double logischeDpi);
double TwipsZuPixel(double twips, double logischeDpi);

} // namespace kovra
