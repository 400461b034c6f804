#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace kovra {

// Regional values, read once at start from the system locale.
inline int16_t Datumsreihenfolge = 1;                 // 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
inline QString Datumstrenner = QStringLiteral(".");
inline QString Dezimaltrenner = QStringLiteral(".");

void LeseRegionalwerte(const QLocale& locale);

// The locale's short date format with the year widened to four digits:
// users keep their files for years.
QString KurzesDatumsformat(const QLocale& locale);

// The locale's long time format without its time-zone field: our time stamps
// carry no zone.
QString LangesZeitformat(const QLocale& locale);

} // namespace kovra
