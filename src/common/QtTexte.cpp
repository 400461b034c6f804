/*
 * Installs Qt's own translation catalogue for the program's language.
 */
#include "common/QtTexte.h"

#include "common/Sprachwahl.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kovra {

bool QtTexteWaehlen(int16_t sprachbasis)
{
    // Static, so the translator outlives the call while installed; removing it first lets each
    // call replace the previous language, and English leaves none installed.
    static QTranslator uebersetzung;
    QCoreApplication::removeTranslator(&uebersetzung);
    const QLocale sprache(SpracheAusBasis(sprachbasis));
    if (sprache.language() == QLocale::English)
        return true;
    // "qt_xx" gathers the modules' catalogues (qtbase_xx and the others).
    if (!uebersetzung.load(sprache, QStringLiteral("qt"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&uebersetzung);
}

} // namespace kovra
