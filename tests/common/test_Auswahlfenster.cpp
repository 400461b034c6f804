// The choice of channels a read-out asks for when an instrument has more
// than a data file holds.

#include "common/Auswahlfenster.h"

#include "support/TestUmgebung.h"
#include "text/Texte.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

using namespace kovra;

// A dialog of 24 entries that allows at most 19, with the first 19 ticked, is checked through
// ticking, unticking and Escape.
TEST(Auswahlfenster, OkOnlyWhileTheChoiceFitsAndEscapeCancels)
{
    test::FrischerZustand();
    Auswahldialog dialog;
    dialog.titel = LadeText(1703);
    dialog.text = LadeText(1702).arg(24).arg(19);
    for (int c = 1; c <= 24; ++c)
        dialog.eintraege << QStringLiteral("%1: pH").arg(c);
    dialog.hoechstens = 19;
    // The preselected entries are zero-based indices.
    for (int i = 0; i < 19; ++i)
        dialog.vorgewaehlt.push_back(i);

    Auswahlfenster fenster(nullptr, dialog);
    EXPECT_TRUE(fenster.OkMoeglich()) << "the first 19 come ticked";
    EXPECT_EQ(fenster.Gewaehlte().size(), 19u);
    EXPECT_EQ(fenster.Zaehlertext(), LadeText(1708).arg(19).arg(19));

    // Ticking the 24th entry makes 20 ticked, one over the limit.
    fenster.Waehlen(23, true);
    EXPECT_FALSE(fenster.OkMoeglich()) << "20 do not fit";
    EXPECT_EQ(fenster.Zaehlertext(), LadeText(1708).arg(20).arg(19));
    fenster.Waehlen(0, false);
    EXPECT_TRUE(fenster.OkMoeglich());
    // Gewaehlte lists the indices in ascending order: with index 0 unticked it starts at 1 and
    // ends at 23.
    EXPECT_EQ(fenster.Gewaehlte().front(), 1);
    EXPECT_EQ(fenster.Gewaehlte().back(), 23);
    for (int i = 0; i < 24; ++i)
        fenster.Waehlen(i, false);
    EXPECT_FALSE(fenster.OkMoeglich()) << "nothing ticked, nothing to read";

    // The dialog must be shown for Escape to reject it and hide it.
    fenster.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&fenster, &escape);
    EXPECT_EQ(fenster.result(), QDialog::Rejected);
    EXPECT_FALSE(fenster.isVisible());
}
