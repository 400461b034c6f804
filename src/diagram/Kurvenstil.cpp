/*
 * Keeps a fixed table of ten curve styles and hands one out by palette place. Any integer is
 * wrapped into the table, so running counters and negative numbers both give a valid style.
 */
#include "diagram/Kurvenstil.h"

#include <qcustomplot.h>

namespace kovra::diagramm {

namespace {

// A colour-blind-safe set of eight (without its yellow, too light on
// white paper).
const QColor kBlau(0, 114, 178), kOrange(230, 159, 0), kSchwarz(0, 0, 0), kZinnober(213, 94, 0),
    kHimmelblau(86, 180, 233), kBlaugruen(0, 158, 115), kPurpur(204, 121, 167);

const Kurvenstil kStile[kStilPlaetze] = {
    {kBlau, Qt::SolidLine, QCPScatterStyle::ssCircle},
    {kOrange, Qt::SolidLine, QCPScatterStyle::ssSquare},
    {kSchwarz, Qt::SolidLine, QCPScatterStyle::ssTriangle},
    {kZinnober, Qt::DashLine, QCPScatterStyle::ssDiamond},
    {kHimmelblau, Qt::DashLine, QCPScatterStyle::ssCross},
    {kBlaugruen, Qt::DotLine, QCPScatterStyle::ssPlus},
    {kPurpur, Qt::DashDotLine, QCPScatterStyle::ssStar},
    {kSchwarz, Qt::DashLine, QCPScatterStyle::ssTriangleInverted},
    {kSchwarz, Qt::DotLine, QCPScatterStyle::ssCrossSquare},
    {kBlau, Qt::DashDotLine, QCPScatterStyle::ssPlusCircle},
};

} // namespace

Kurvenstil StilFuer(int platz)
{
    // C++ % keeps the sign of the left side, so the value is wrapped twice: -1 % 10 is -1, plus 10
    // is 9, and 9 % 10 stays 9, the last style.
    return kStile[((platz % kStilPlaetze) + kStilPlaetze) % kStilPlaetze];
}

} // namespace kovra::diagramm
