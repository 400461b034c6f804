/*
 * Maps an instrument ID to the calibration history it keeps and to the layout of its calibration
 * tab, and formats the type line. KalibrierartFuer compares the ID's type group against fixed
 * lists in order; KalibrierseiteFuer starts from a six-column pH layout and adjusts it for the
 * other kinds.
 */
#include "instrument/Geraetetyp.h"

#include "text/Texte.h"

#include <cmath>

namespace kovra {
namespace {

bool In(uint32_t gruppe, std::initializer_list<uint32_t> gruppen)
{
    for (const uint32_t g : gruppen) {
        if (g == gruppe)
            return true;
    }
    return false;
}

} // namespace

Kalibrierart KalibrierartFuer(int32_t id)
{
    // Example: ID 0x34600001 shifted right by 20 gives group 0x346, which matches the first list.
    const uint32_t g = Typgruppe(id);
    if (In(g, {0x346, 0x946, 0x347, 0x947}))
        return Kalibrierart::Zellkorrektur;
    if (In(g, {0x344, 0x944, 0x345, 0x945, 0x373}))
        return Kalibrierart::Leitfaehigkeit;
    if (In(g, {0x355, 0x955, 0x360, 0x960}))
        return Kalibrierart::GeloesterSauerstoff;
    if (In(g, {0x357, 0x957, 0x362, 0x962}))
        return Kalibrierart::Sauerstoff;
    if (In(g, {0x337, 0x937, 0x338, 0x938, 0x370, 0x334, 0x934, 0x335, 0x935}))
        return Kalibrierart::pH;
    return Kalibrierart::Keine;
}

Kalibrierseite KalibrierseiteFuer(int32_t id)
{
    Kalibrierseite s;
    const Kalibrierart art = KalibrierartFuer(id);
    // The returned default is invisible, with no title, headings or widths.
    if (art == Kalibrierart::Keine)
        return s;
    s.sichtbar = true;
    s.titel = LadeText(971);
    // The pH layout is the grid's default.
    s.spalten = {LadeText(908), LadeText(909), LadeText(974), LadeText(975), LadeText(976), LadeText(977)};
    s.breitenTwips = {300, 1700, 1200, 1450, 1450, 1000};
    switch (art) {
    case Kalibrierart::Leitfaehigkeit:
    case Kalibrierart::Zellkorrektur:
        // Conductivity kinds use four columns; only the third heading differs between cell
        // correction and cell constant.
        s.spalten = {LadeText(908), LadeText(909), LadeText(art == Kalibrierart::Zellkorrektur ? 983 : 981),
                     LadeText(982)};
        s.breitenTwips = {300, 1700, 2000, 1450};
        break;
    case Kalibrierart::GeloesterSauerstoff:
    case Kalibrierart::Sauerstoff:
        // Oxygen kinds keep six columns, add a suffix to the title and replace and widen headings
        // 2 to 4.
        s.titel += art == Kalibrierart::Sauerstoff ? QStringLiteral(" O2") : QStringLiteral(" dO2");
        s.spalten[2] = LadeText(984);
        s.spalten[3] = LadeText(989) + QStringLiteral(" < 100 %Sat O2");
        s.spalten[4] = LadeText(989) + QStringLiteral(" > 100 %Sat O2");
        s.breitenTwips[2] = 1000;
        s.breitenTwips[3] = 1900;
        s.breitenTwips[4] = 1900;
        break;
    default: break;
    }
    return s;
}

QString Typzeile(const QString& typname, double firmware)
{
    // Firmware 15 gives major 1 and minor 5, so "V1.5"; 123 gives "V12.3".
    const double major = std::floor(firmware / 10);
    const double minor = firmware - 10 * major;
    return typname + QStringLiteral(" V") + QString::number(major) + QLatin1Char('.') + QString::number(minor);
}

} // namespace kovra
