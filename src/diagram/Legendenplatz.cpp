/*
 * Chooses where a legend box goes inside a plot area by counting how much of the drawn curves each
 * candidate box would hit. Curves are pixel polylines in which NaN points break the line, and
 * Verdichtet can thin them per pixel column. Ueberdeckung scores one rectangle, Kastenrechteck
 * turns a named place into a rectangle, and BesterPlatz tries candidate boxes in order of
 * preference. Names map to the enum by list index, so the name list and the enum order must stay
 * aligned.
 */
#include "diagram/Legendenplatz.h"

#include "diagram/Kurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kovra::diagramm {

namespace {

bool Gueltig(const QPointF& p)
{
    return !std::isnan(p.x()) && !std::isnan(p.y());
}

constexpr double kLuft = 3; // pixels around the box that count as covered

} // namespace

QStringList Legendenortnamen()
{
    return {QStringLiteral("best"),        QStringLiteral("top-left"), QStringLiteral("top"),
            QStringLiteral("top-right"),   QStringLiteral("left"),     QStringLiteral("right"),
            QStringLiteral("bottom-left"), QStringLiteral("bottom"),   QStringLiteral("bottom-right"),
            QStringLiteral("outside")};
}

std::optional<Legendenort> LegendenortAus(const QString& name)
{
    // Surrounding blanks and case are ignored, so " Top-Left" gives ObenLinks. The list index is
    // cast straight to the enum.
    const qsizetype i = Legendenortnamen().indexOf(name.trimmed().toLower());
    if (i < 0)
        return std::nullopt;
    return Legendenort(i);
}

Linienzug Verdichtet(const Linienzug& linie)
{
    Linienzug ergebnis;
    ergebnis.reserve(std::min<qsizetype>(linie.size(), 4096));
    qsizetype i = 0;
    while (i < linie.size()) {
        if (!Gueltig(linie[i])) {
            // At most one gap marker is kept per run of gaps, and none at the start, so the
            // thinned line still breaks wherever the original did.
            if (!ergebnis.isEmpty() && Gueltig(ergebnis.constLast()))
                ergebnis.append(linie[i]);
            ++i;
            continue;
        }
        // One pixel column of valid points: first, lowest, highest, last.
        const double spalte = std::floor(linie[i].x());
        const QPointF erster = linie[i];
        QPointF tief = erster, hoch = erster, letzter = erster;
        qsizetype n = 1;
        for (++i; i < linie.size() && Gueltig(linie[i]) && std::floor(linie[i].x()) == spalte; ++i, ++n) {
            letzter = linie[i];
            // A larger y lies lower on screen, so tief tracks the largest y and hoch the smallest.
            if (letzter.y() > tief.y())
                tief = letzter;
            if (letzter.y() < hoch.y())
                hoch = letzter;
        }
        ergebnis.append(erster);
        // One point is kept as one, two points as first and last, and three or more as four
        // points; an extreme that is also the first or last point is repeated.
        if (n > 2) {
            ergebnis.append(tief);
            ergebnis.append(hoch);
        }
        if (n > 1)
            ergebnis.append(letzter);
    }
    return ergebnis;
}

int Ueberdeckung(const std::vector<Linienzug>& linien, const QRectF& kasten)
{
    int n = 0;
    for (const Linienzug& linie : linien) {
        for (qsizetype i = 0; i < linie.size(); ++i) {
            const QPointF& p = linie[i];
            if (!Gueltig(p))
                continue;
            // Each segment is counted once, from its start point. A point with no valid neighbour
            // counts only if it lies inside the box. The last point of a run adds nothing itself.
            const bool davor = i > 0 && Gueltig(linie[i - 1]);
            const bool danach = i + 1 < linie.size() && Gueltig(linie[i + 1]);
            if (danach)
                n += StreckeTrifft(p, linie[i + 1], kasten);
            else if (!davor)
                n += kasten.contains(p);
        }
    }
    return n;
}

QRectF Kastenrechteck(Legendenort ort, const QRectF& flaeche, QSizeF kasten)
{
    const double links = flaeche.left(), rechts = flaeche.right() - kasten.width() + 1,
                 mitteX = flaeche.left() + (flaeche.width() - kasten.width()) * 0.5;
    const double oben = flaeche.top(), unten = flaeche.bottom() - kasten.height() + 1,
                 mitteY = flaeche.top() + (flaeche.height() - kasten.height()) * 0.5;
    // This is the top right corner, and it is kept for ObenRechts, Beste and Aussen.
    double x = rechts, y = oben;
    switch (ort) {
    case Legendenort::ObenLinks: x = links; break;
    case Legendenort::Oben: x = mitteX; break;
    case Legendenort::Links: x = links, y = mitteY; break;
    case Legendenort::Rechts: y = mitteY; break;
    case Legendenort::UntenLinks: x = links, y = unten; break;
    case Legendenort::Unten: x = mitteX, y = unten; break;
    case Legendenort::UntenRechts: y = unten; break;
    default: break;
    }
    return QRectF(QPointF(x, y), kasten);
}

Platzwahl BesterPlatz(const std::vector<Linienzug>& linien, const QRectF& flaeche, QSizeF kasten)
{
    static const Legendenort kVorzug[] = {Legendenort::ObenRechts, Legendenort::ObenLinks, Legendenort::UntenRechts,
                                          Legendenort::UntenLinks, Legendenort::Oben,      Legendenort::Unten,
                                          Legendenort::Rechts,     Legendenort::Links};
    std::vector<QRectF> orte;
    for (const Legendenort ort : kVorzug)
        orte.push_back(Kastenrechteck(ort, flaeche, kasten));
    // Between those, in eighths of the room along each edge.
    const double freiX = flaeche.width() - kasten.width(), freiY = flaeche.height() - kasten.height();
    // Steps 1 to 7 without 4 add 6 × 4 = 24 boxes after the eight named places, 32 candidates in
    // all.
    for (int i = 1; i < 8; ++i) {
        if (i == 4)
            continue; // the middles are there already
        const double y = flaeche.top() + freiY * i / 8, x = flaeche.left() + freiX * i / 8;
        orte.emplace_back(QPointF(flaeche.right() - kasten.width() + 1, y), kasten);
        orte.emplace_back(QPointF(flaeche.left(), y), kasten);
        orte.emplace_back(QPointF(x, flaeche.top()), kasten);
        orte.emplace_back(QPointF(x, flaeche.bottom() - kasten.height() + 1), kasten);
    }
    // Starting at INT_MAX lets the first candidate always win. The strict less-than keeps the
    // earlier box on a tie.
    Platzwahl beste{orte.front(), std::numeric_limits<int>::max()};
    for (const QRectF& ort : orte) {
        const int n = Ueberdeckung(linien, ort.adjusted(-kLuft, -kLuft, kLuft, kLuft));
        if (n < beste.ueberdeckt)
            beste = {ort, n};
        // No box can score below zero, so the search stops at the first untouched one.
        if (n == 0)
            break;
    }
    return beste;
}

} // namespace kovra::diagramm
