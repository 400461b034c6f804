#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

namespace kovra {

// The type group of an instrument: the top 12 bits of its ID.
inline uint32_t Typgruppe(int32_t id)
{
    return uint32_t(id) >> 20;
}

// Which calibration history an instrument keeps, by its type group.
enum class Kalibrierart {
    Keine, // no calibration tab
    pH,
    Leitfaehigkeit, // reports a cell constant
    Zellkorrektur,  // conductivity reporting a cell correction
    GeloesterSauerstoff,
    Sauerstoff,
};

Kalibrierart KalibrierartFuer(int32_t id);

// The calibration tab as the type asks for it: its caption and the headings
// of the history grid (row 0), with their widths in twips.
struct Kalibrierseite {
    bool sichtbar = false;
    QString titel;
    QStringList spalten;
    QList<int> breitenTwips;
};
Kalibrierseite KalibrierseiteFuer(int32_t id);

// "QDX 3xxx V1.5": the type name and the firmware version (15 is V1.5).
QString Typzeile(const QString& typname, double firmware);

} // namespace kovra
