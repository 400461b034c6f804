/*
 * Tests the channel list widget Kurven. The fixture fills it with numbered entries and their
 * channels, reads every tick back in a fixed order, and presses the mouse on a child widget. The
 * tests check four things: when the all and none buttons show, how new boxes start ticked, what
 * clicks on entry names, boxes and buttons do (also in single-choice mode), and that the list
 * stops growing at its height limit and scrolls instead.
 */
#include "diagram/Kurvenliste.h"
#include "state/Programmzustand.h"

#include "support/Testfall.h"
#include "text/Texte.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

using namespace kovra;

namespace {

class KurvenlisteTest : public test::Testfall {
protected:
    // Adds one entry per element of anzahlen, named "Address n", with captions "Kn.k". For example
    // {3, 2} gives K1.1 to K1.3 and K2.1, K2.2, and a count of 0 passes an empty caption list.
    static void Fuellen(Kurven& liste, const std::vector<int>& anzahlen)
    {
        for (std::size_t n = 0; n < anzahlen.size(); ++n) {
            int32_t anzahl = anzahlen[n];
            QStringList captions;
            for (int k = 1; k <= anzahl; ++k)
                captions << QStringLiteral("K%1.%2").arg(n + 1).arg(k);
            liste.AddItem(QStringLiteral("Address %1").arg(n + 1), anzahl, captions);
        }
    }
    // Flattens all ticks entry by entry, then channel by channel, using the list's 1-based
    // indices, so {3, 2} yields five values.
    static std::vector<bool> Haken(const Kurven& liste)
    {
        std::vector<bool> haken;
        for (int n = 1; n <= liste.Loggercount(); ++n)
            for (int k = 1; k <= liste.Kurvencount(n); ++k)
                haken.push_back(liste.Item(n, k));
        return haken;
    }
    // Only a press is sent, with no release; the name-click steps below expect that press alone to
    // change the ticks.
    static void Klick(QWidget* ziel)
    {
        QMouseEvent druck(QEvent::MouseButtonPress, QPointF(2, 2), ziel->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(ziel, &druck);
    }
};

} // namespace

TEST_F(KurvenlisteTest, ButtonsAppearFromFiveChannelsOutsideSingleChoice)
{
    struct Fall {
        std::vector<int> anzahlen;
        bool einzeln;
        bool knoepfe;
        // May differ from anzahlen, because an entry added with 0 channels is counted as 1.
        std::vector<int> gezaehlt; // Kurvencount after adding
    };
    // Buttons show only from five channels in all: 3+1 is 4 (none), 3+2 is 5 (shown), and 0+4 is
    // 1+4, so 5 (shown). Five channels in single-choice mode show none.
    const Fall faelle[] = {
        {{3, 1}, false, false, {3, 1}},
        {{3, 2}, false, true, {3, 2}},
        {{0, 4}, false, true, {1, 4}}, // an entry without channels gets one
        {{5}, true, false, {5}},
    };
    for (const Fall& fall : faelle) {
        Kurven liste;
        liste.SetSingleSelect(fall.einzeln);
        liste.Init(Zustand().SprachBasis, LadeText(902), LadeText(915));
        Fuellen(liste, fall.anzahlen);
        // QWidget::isVisible is false until the widget and its parents are shown, so the button
        // checks need this call.
        liste.show();
        EXPECT_EQ(liste.findChild<QPushButton*>(QStringLiteral("btn_all"))->isVisible(), fall.knoepfe);
        EXPECT_EQ(liste.findChild<QPushButton*>(QStringLiteral("btn_none"))->isVisible(), fall.knoepfe);
        ASSERT_EQ(liste.Loggercount(), int(fall.gezaehlt.size()));
        for (int n = 1; n <= liste.Loggercount(); ++n)
            EXPECT_EQ(liste.Kurvencount(n), fall.gezaehlt[std::size_t(n - 1)]);
        // New boxes start ticked, except in single-choice mode.
        for (const bool haken : Haken(liste))
            EXPECT_EQ(haken, !fall.einzeln);
        // Outside the list: nothing.
        EXPECT_FALSE(liste.Item(0, 1));
        // Indices past either end give false, 0 or an empty name rather than failing.
        EXPECT_FALSE(liste.Item(liste.Loggercount() + 1, 1));
        EXPECT_EQ(liste.Kurvencount(liste.Loggercount() + 1), 0);
        EXPECT_TRUE(liste.LoggerName(0).isEmpty());
        EXPECT_TRUE(liste.KurvenName(1, liste.Kurvencount(1) + 1).isEmpty());
    }
}

TEST_F(KurvenlisteTest, ClicksOnNamesBoxesAndButtons)
{
    Kurven liste;
    Fuellen(liste, {3, 2});
    liste.show();
    EXPECT_EQ(liste.KurvenName(2, 2), QStringLiteral("K2.2"));
    EXPECT_EQ(liste.LoggerName(2), QStringLiteral("Address 2"));
    auto* name1 = liste.findChild<QLabel*>(QStringLiteral("lbl_Logger1"));
    ASSERT_TRUE(name1);

    struct Schritt {
        std::function<void()> tun;
        std::vector<bool> haken;
    };
    // Each step's expected ticks depend on the state the earlier steps left. The last step
    // addresses entry 3, which does not exist, so nothing changes.
    const Schritt schritte[] = {
        // first channel ticked: the name clears the whole entry
        {[&] { Klick(name1); }, {false, false, false, true, true}},
        {[&] { liste.SetItem(1, 2, true); }, {false, true, false, true, true}},
        // first channel clear: the name ticks them all
        {[&] { Klick(name1); }, {true, true, true, true, true}},
        {[&] { liste.findChild<QPushButton*>(QStringLiteral("btn_none"))->click(); },
         {false, false, false, false, false}},
        {[&] { liste.findChild<QPushButton*>(QStringLiteral("btn_all"))->click(); }, {true, true, true, true, true}},
        {[&] { liste.SetItem(3, 1, false); }, {true, true, true, true, true}},
    };
    for (std::size_t i = 0; i < std::size(schritte); ++i) {
        schritte[i].tun();
        EXPECT_EQ(Haken(liste), schritte[i].haken) << "step " << i;
    }

    // Single choice: a click leaves only that box ticked and reports the change.
    Kurven einzeln;
    einzeln.SetSingleSelect(true);
    Fuellen(einzeln, {2, 2});
    einzeln.show();
    int aenderungen = 0;
    // The single count expected below covers both the SetItem call and the checkbox click.
    QObject::connect(&einzeln, &Kurven::Change, [&] { ++aenderungen; });
    einzeln.SetItem(1, 1, true);
    einzeln.findChild<QCheckBox*>(QStringLiteral("chk_Kurve21"))->click();
    EXPECT_EQ(Haken(einzeln), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(aenderungen, 1);
    // In single-choice mode a click on an entry name must leave the ticks as they were.
    Klick(einzeln.findChild<QLabel*>(QStringLiteral("lbl_Logger1")));
    EXPECT_EQ(Haken(einzeln), (std::vector<bool>{false, false, false, true})) << "names do nothing here";
}

TEST_F(KurvenlisteTest, ListGrowsToItsLimitThenScrolls)
{
    struct Fall {
        int eintraege;
        bool rollt;
    };
    // One entry of three channels fits; thirty entries pass the height limit and turn the vertical
    // scroll bar on.
    const Fall faelle[] = {{1, false}, {30, true}};
    for (const Fall& fall : faelle) {
        Kurven liste;
        Fuellen(liste, std::vector<int>(std::size_t(fall.eintraege), 3));
        liste.show();
        QScrollArea* bereich = liste.Bereich();
        EXPECT_EQ(bereich->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, fall.rollt) << fall.eintraege;
        // The area may be the list's maximum height plus its frame, counted once at the top and
        // once at the bottom.
        EXPECT_LE(bereich->height(), liste.MaximaleHoehe() + 2 * bereich->frameWidth());
        if (!fall.rollt) {
            EXPECT_GE(bereich->viewport()->height(), bereich->widget()->sizeHint().height()) << "all of it in view";
        }
        // Clear removes the entries together with their checkboxes.
        liste.Clear();
        EXPECT_EQ(liste.Loggercount(), 0);
        EXPECT_TRUE(liste.findChildren<QCheckBox*>().isEmpty());
    }
}
