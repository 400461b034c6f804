// Qt's own texts follow the program's language; OK and Cancel are the program's.

#include "common/QtTexte.h"
#include "state/Programmzustand.h"

#include "common/QtBenutzerdialoge.h"
#include "support/TestUmgebung.h"
#include "text/Texte.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kovra;

// For each language base, Yes and No come from Qt's own translations loaded by QtTexteWaehlen,
// while Cancel and OK are the program's texts 201 and 200.
TEST(QtTexte, MessageBoxesSpeakTheProgramLanguage)
{
    const struct {
        int16_t basis;
        const char* ja;
        const char* nein;
    } faelle[] = {
        {1000, "&Ja", "&Nein"}, {3000, "&Ano", "&Ne"}, {4000, "&Sí", "&No"},
        {5000, "&Oui", "&Non"}, {2000, "&Yes", "&No"},
    };
    for (const auto& f : faelle) {
        // Each language starts from a fresh state so the previous language's texts cannot carry
        // over.
        test::FrischerZustand();
        Zustand().SprachBasis = f.basis;
        ASSERT_TRUE(QtTexteWaehlen(f.basis)) << f.basis << ": is qt6-translations-l10n installed?";
        const auto frage = Meldungsfenster(nullptr, Meldungsart::Frage, QStringLiteral("t"), QStringLiteral("?"),
                                           Knoepfe::JaNeinAbbrechen, std::nullopt);
        EXPECT_EQ(frage->button(QMessageBox::Yes)->text(), QString::fromUtf8(f.ja)) << f.basis;
        EXPECT_EQ(frage->button(QMessageBox::No)->text(), QString::fromUtf8(f.nein)) << f.basis;
        EXPECT_EQ(frage->button(QMessageBox::Cancel)->text(), LadeText(201)) << f.basis;

        const auto loeschen = Meldungsfenster(nullptr, Meldungsart::Frage, QStringLiteral("t"), LadeText(741),
                                              Knoepfe::OkAbbrechen, Antwort::Abbrechen);
        EXPECT_EQ(loeschen->button(QMessageBox::Ok)->text(), LadeText(200)) << f.basis;
        EXPECT_EQ(static_cast<QAbstractButton*>(loeschen->defaultButton()), loeschen->button(QMessageBox::Cancel))
            << f.basis;
    }
    // The state is reset after the loop so the last language chosen does not reach other tests.
    test::FrischerZustand();
}
