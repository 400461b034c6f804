/*
 * Drives two forms as a user would: the language dialog, whose labels and buttons come from the
 * text table and whose button click accepts the dialog and stores the language, and the progress
 * window, whose bar is limited and whose cancel button appears only on request.
 */
#include "common/frm_WaitProgress.h"
#include "settings/Einstellungen.h"
#include "state/Programmzustand.h"
#include "support/Testfall.h"
#include "common/Sprachwahl.h"
#include "text/Texte.h"
#include "common/frm_ConfigSprache.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace kovra;

namespace {

class Formulare : public test::Testfall {};

} // namespace

TEST_F(Formulare, LanguageDialogShowsEveryLanguageAndStoresTheChoice)
{
    Zustand().ErsterStart = true;
    frm_ConfigSprache dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("KOVRALOG"));
    for (int i = 0; i < 5; ++i) {
        // Each label reads the same offset from its language's base in kSprachbasen, and button i
        // shows absolute text i.
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lbl_Query%1").arg(i))->text(),
                  LadeTextAbsolut(kSprachbasen[i] + 742));
        EXPECT_EQ(dialog.findChild<QPushButton*>(QStringLiteral("btn_Language%1").arg(i))->text(), LadeTextAbsolut(i));
    }
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Language2"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The third button sets base 3000 and stores the code "CZH".
    EXPECT_EQ(Zustand().SprachBasis, 3000);
    EXPECT_EQ(Einstellungen::LeseSprachcode(), QStringLiteral("CZH"));
}

TEST_F(Formulare, ProgressWindowCancelsOnlyWhenItsButtonIsPressed)
{
    frm_WaitProgress fortschritt;
    fortschritt.SetzeTitel(LadeText(21));
    fortschritt.SetzeWert(140);
    auto* balken = fortschritt.findChild<QProgressBar*>(QStringLiteral("ProgressBar"));
    auto* abbrechen = fortschritt.findChild<QPushButton*>(QStringLiteral("btn_cancel"));
    EXPECT_EQ(fortschritt.windowTitle(), QStringLiteral("loading logger data"));
    // The value 140 shows as 100: the bar is held at its maximum.
    EXPECT_EQ(balken->value(), 100);
    // The cancel button stays hidden, and unpressed, until ZeigeAbbrechen(true).
    EXPECT_FALSE(abbrechen->isVisible());
    EXPECT_FALSE(fortschritt.CancelPressed());

    fortschritt.ZeigeAbbrechen(true);
    EXPECT_TRUE(abbrechen->isVisible());
    abbrechen->click();
    EXPECT_TRUE(fortschritt.CancelPressed());
}
