#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

namespace kovra {

void LeseRegionalwerte(const QLocale& locale);

// The locale's short date format with the year widened to four digits:
// users keep their files for years.
QString KurzesDatumsformat(const QLocale& locale);

// The locale's long time format without its time-zone field: our time stamps
// carry no zone.
QString LangesZeitformat(const QLocale& locale);

} // namespace kovra
