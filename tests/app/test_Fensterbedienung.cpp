// How the child windows behave for the desktop user: Ctrl+W, their size and
// the table after a read-out.

#include "app/Dateifenster.h"
#include "data/BmdDatei.h"
#include "instrument/frm_QDX.h"
#include "support/Demobus.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace kovra;

namespace {

// The main window is shown and activated so Ctrl+W reaches it; StrgW asserts that it is the active
// window.
class Fensterbedienung : public test::DemobusTestfall {
protected:
    void SetUp() override
    {
        DemobusTestfall::SetUp();
        mdi->show();
        mdi->activateWindow();
        QCoreApplication::processEvents();
    }

    frm_QDX* Instrument(int16_t adresse)
    {
        // QDXFensterOeffnen returns the slot; the cast gives null if that slot does not hold an
        // frm_QDX, which the tests assert against.
        const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse);
        return dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]);
    }

    // Ctrl+W as the keyboard sends it to the main window.
    void StrgW()
    {
        ASSERT_EQ(QApplication::activeWindow(), mdi.get());
        QTest::keySequence(mdi.get(), QKeySequence(Qt::CTRL | Qt::Key_W));
        // Closed subwindows are deleted later; sending the pending deferred deletes now makes
        // subWindowList show the close before the checks run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // In a QMdiArea the child's parent widget is the frame that carries its geometry.
    static QMdiSubWindow* Rahmen(QWidget* fenster) { return qobject_cast<QMdiSubWindow*>(fenster->parentWidget()); }

    QTemporaryDir ordner;
};

} // namespace

TEST_F(Fensterbedienung, CtrlWClosesTheActiveChildOfEveryKind)
{
    frm_QDX* geraet = Instrument(1);
    ASSERT_TRUE(geraet);
    geraet->LeseLoggerspeicher(-1);
    ASSERT_TRUE(geraet->DatenVorhanden());
    const QString datei = ordner.filePath(QStringLiteral("ph.bmd"));
    // The data are written to a file so the file kind below has something to open; nummer must be
    // 0.
    ASSERT_EQ(bmd::Schreiben(datei, geraet->Geraet().Beschreibung(), geraet->Daten(), QString()).nummer, 0);
    // The read-out leaves the changed flag at -1 (see the next test); setting it to 0 marks the
    // data as not changed.
    Register().QDXStatus[geraet->MyIndex()].DatenGeaendert = 0;

    const std::pair<const char*, std::function<void()>> arten[] = {
        {"instrument", [&] { Instrument(11); }},
        {"file", [&] { DateiOeffnen(*mdi, datei); }},
        {"diagram", [&] { mdi->DiagrammFensterOeffnen(QStringLiteral("Diagram")); }},
    };
    // Each opened window becomes the active one, and Ctrl+W must remove exactly that window: the
    // count drops by one and that frame is gone.
    for (const auto& [art, oeffnen] : arten) {
        oeffnen();
        QMdiSubWindow* aktiv = mdi->Arbeitsflaeche()->activeSubWindow();
        ASSERT_TRUE(aktiv) << art;
        const qsizetype vorher = mdi->Arbeitsflaeche()->subWindowList().size();
        StrgW();
        EXPECT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), vorher - 1) << art;
        EXPECT_FALSE(mdi->Arbeitsflaeche()->subWindowList().contains(aktiv)) << art;
    }
    EXPECT_TRUE(Register().QDXInBenutzung(geraet->MyIndex())) << "only the active window closes";
}

TEST_F(Fensterbedienung, CtrlWAsksForUnsavedDataAsTheCloseBoxDoes)
{
    frm_QDX* geraet = Instrument(1);
    ASSERT_TRUE(geraet);
    const int16_t slot = geraet->MyIndex();
    geraet->LeseLoggerspeicher(-1);
    ASSERT_EQ(Register().QDXStatus[slot].DatenGeaendert, -1);
    mdi->Arbeitsflaeche()->setActiveSubWindow(Rahmen(geraet));

    // The scripted dialogs answer Yes to the save question and then cancel the file dialog, as
    // std::nullopt stands for no file chosen.
    d.dialoge.boxen.clear();
    d.dialoge.antworten = {Antwort::Ja};
    d.dialoge.dateien = {std::nullopt}; // the save dialog is cancelled
    StrgW();
    EXPECT_EQ(d.dialoge.boxen.size(), 1) << "asked";
    EXPECT_TRUE(Register().QDXInBenutzung(slot)) << "cancelling the save keeps the window";

    // No discards the data, so this time the window closes and its slot is freed.
    d.dialoge.antworten = {Antwort::Nein};
    StrgW();
    EXPECT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_FALSE(Register().QDXInBenutzung(slot));
}

TEST_F(Fensterbedienung, ANewInstrumentWindowWantsItsWholeDevicePageWithinTheWorkArea)
{
    frm_QDX* geraet = Instrument(1);
    ASSERT_TRUE(geraet);
    QCoreApplication::processEvents();
    auto* seite = geraet->findChild<QScrollArea*>();
    ASSERT_TRUE(seite && seite->widget());
    const QSize wunsch = Rahmen(geraet)->sizeHint();
    EXPECT_GE(wunsch.width(), seite->widget()->sizeHint().width());
    EXPECT_GE(wunsch.height(), seite->widget()->sizeHint().height());
    const QSize flaeche = mdi->Arbeitsflaeche()->viewport()->size();
    // The frame takes its wish, cut to the work area: a wish of 900x700 in an 800x600 viewport
    // gives 800x600.
    EXPECT_EQ(Rahmen(geraet)->size(), wunsch.boundedTo(flaeche));
    EXPECT_TRUE(QRect(QPoint(), flaeche).contains(Rahmen(geraet)->geometry()));

    // With room enough, nothing of the page is cut off.
    mdi->resize(mdi->size() + (wunsch - flaeche).expandedTo(QSize(0, 0)) + QSize(40, 40));
    Rahmen(geraet)->resize(wunsch);
    QCoreApplication::processEvents();
    // A scroll bar maximum of 0 means there is nothing left to scroll to.
    EXPECT_EQ(seite->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(seite->verticalScrollBar()->maximum(), 0);
}

TEST_F(Fensterbedienung, TiledWindowsKeepTheirPlacesThroughReadOutAndRecord)
{
    frm_QDX* ph = Instrument(1);
    frm_QDX* leitfaehigkeit = Instrument(11);
    ASSERT_TRUE(ph && leitfaehigkeit);
    // With the timer off, the recording measures only when Messen is called, so the first record
    // below comes at a known moment.
    ph->Aufzeichnung().SetzeTimerAn(false);
    mdi->Arbeitsflaeche()->tileSubWindows();
    QCoreApplication::processEvents();
    // The places the tiling gave both frames, to be compared after the read-out and the record.
    const QRect phPlatz = Rahmen(ph)->geometry();
    const QRect lfPlatz = Rahmen(leitfaehigkeit)->geometry();

    leitfaehigkeit->LeseLoggerspeicher(-1);
    ASSERT_TRUE(leitfaehigkeit->DatenVorhanden());
    EXPECT_EQ(Rahmen(leitfaehigkeit)->geometry(), lfPlatz) << "after the read-out";

    ph->LiveStarten();
    ASSERT_TRUE(ph->Aufzeichnung().Laeuft());
    ph->Aufzeichnung().Messen();
    ASSERT_TRUE(ph->DatenVorhanden()) << "the first record";
    EXPECT_EQ(Rahmen(ph)->geometry(), phPlatz) << "after Record";
    EXPECT_EQ(Rahmen(leitfaehigkeit)->geometry(), lfPlatz);
    ph->LiveStoppen();
}

TEST_F(Fensterbedienung, AReadOutShowsTheTableFromTheTop)
{
    frm_QDX* geraet = Instrument(1);
    ASSERT_TRUE(geraet);
    geraet->LeseLoggerspeicher(-1);
    auto* tabelle = geraet->findChild<QTableView*>(QStringLiteral("grd_Daten"));
    ASSERT_TRUE(tabelle);
    // A small table so the read-out data need more rows than fit, which the next assertion checks.
    tabelle->resize(300, 120);
    QCoreApplication::processEvents();
    tabelle->scrollToBottom();
    ASSERT_GT(tabelle->verticalScrollBar()->value(), 0) << "the data set must be longer than the table";

    // The changed flag is cleared before reading again, as in the first test; the repeated
    // read-out must bring the table back to its top.
    Register().QDXStatus[geraet->MyIndex()].DatenGeaendert = 0;
    geraet->LeseLoggerspeicher(-1);
    EXPECT_EQ(tabelle->verticalScrollBar()->value(), 0);
}
