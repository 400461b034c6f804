/*
 * Holds the process-wide Benutzerdialoge pointer that every user interaction goes through. Two
 * helpers are built on it: titles that name the routine, and the conversion of table file filters
 * into Qt's filter syntax.
 */
#include "common/Benutzerdialoge.h"

#include <QStringList>

namespace kovra {
namespace {
Benutzerdialoge* g_dialoge = nullptr;
} // namespace

Benutzerdialoge& Dialoge()
{
    // Q_ASSERT_X checks only in debug builds, so SetzeDialoge must have run before any call.
    Q_ASSERT_X(g_dialoge, "Dialoge", "no user dialogs set");
    return *g_dialoge;
}

void SetzeDialoge(Benutzerdialoge* dialoge)
{
    g_dialoge = dialoge;
}

QString Routinentitel(const QString& titel, const QString& routine)
{
    return Dialoge().RoutinenNennen() ? titel + routine : titel;
}

QString QtDateifilter(const QString& filter)
{
    const QStringList teile = filter.split(QLatin1Char('|'));
    QStringList eintraege;
    // Walks description/pattern pairs; a trailing description without a pattern is dropped.
    for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
        QString beschreibung = teile[i].trimmed();
        // Semicolons between patterns become the spaces Qt's filter syntax expects.
        const QString muster = QString(teile[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        // Qt takes the patterns from the last pair of brackets of the entry.
        if (!beschreibung.endsWith(QLatin1Char(')')) || !beschreibung.contains(QLatin1Char('(')))
            beschreibung += QStringLiteral(" (%1)").arg(muster);
        else
            beschreibung = beschreibung.left(beschreibung.lastIndexOf(QLatin1Char('('))).trimmed()
                           + QStringLiteral(" (%1)").arg(muster);
        eintraege << beschreibung;
    }
    return eintraege.join(QStringLiteral(";;"));
}

} // namespace kovra
