/*
 * Runs main-window file handling end to end against the simulated demo bus: reading out a logger,
 * saving it, reopening the file, refusing missing or foreign files, asking about unsaved data, and
 * exporting. The fixture builds and starts the main window and opens the bus over the simulated
 * transport. Teardown clears the unsaved marks, closes every child window and flushes deferred
 * deletes, so the next test starts with an empty registry. The tests script file-dialog answers
 * and message-box replies through d.dialoge, and read the boxes shown from there.
 */
#include "app/Dateifenster.h"
#include "common/Dateiergebnis.h"

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/quorlink/Quorlink.h"
#include "data/BmdDatei.h"
#include "data/Export.h"
#include "instrument/frm_QDX.h"
#include "settings/Einstellungen.h"
#include "sim/SimTransport.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>

using namespace kovra;

namespace {

class Dateifenster : public test::Testfall {
protected:
    void SetUp() override
    {
        Testfall::SetUp();
        mdi = std::make_unique<MDI>();
        BefehleVerdrahten(*mdi);
        mdi->Starten();
        // The bus is open before any test opens an instrument window.
        quorlink::OeffneMitTransport(sim::SimTransport::Demo(), 8);
    }
    void TearDown() override
    {
        quorlink::QLCloseCom();
        for (QMdiSubWindow* sub : mdi->Arbeitsflaeche()->subWindowList())
            Register().QDXStatus[qobject_cast<frm_QDX*>(sub->widget())->MyIndex()].DatenGeaendert = 0;
        mdi->Arbeitsflaeche()->closeAllSubWindows();
        // Closed windows are deleted later; flushing here frees their slots before the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    frm_QDX* Fenster(int16_t slot)
    {
        // Returns null for a slot not in use, so the tests can assert on the window.
        return Register().QDXInBenutzung(slot) ? dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]) : nullptr;
    }

    std::unique_ptr<MDI> mdi;
    QTemporaryDir ordner;
};

} // namespace

TEST_F(Dateifenster, ReadOutSaveAndReopenGiveTheSameDataSet)
{
    // The oxygen meter of the demo bus: manual logger with L-Ids and error values.
    const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address 21"), 21);
    frm_QDX* geraet = Fenster(slot);
    ASSERT_TRUE(geraet);
    geraet->LeseEchtzeit();
    geraet->LeseEchtzeit();
    geraet->LeseLoggerspeicher(-1);
    const Messdaten& gelesen = geraet->Daten();
    ASSERT_GT(gelesen.Datensaetze(), 0);
    // After a read-out the slot is marked unsaved (-1); a successful save sets it to 0.
    EXPECT_EQ(Register().QDXStatus[slot].DatenGeaendert, -1);

    const QString datei = ordner.filePath(QStringLiteral("sauerstoff.bmd"));
    // The next file dialog answers with this path.
    d.dialoge.dateien = {datei};
    ASSERT_EQ(geraet->DateiSpeichernUnter(), kDateiErledigt);
    EXPECT_EQ(Register().QDXStatus[slot].DatenGeaendert, 0);
    // The saved file heads the recent-file list.
    EXPECT_EQ(Einstellungen::LetzteDateien().value(0), datei);

    // The instrument window now names the file: opening it brings that window forward.
    ASSERT_EQ(DateiOeffnen(*mdi, datei), kDateiErledigt);
    // Still only the instrument window: no second window was opened.
    EXPECT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), 1);

    // A second instrument window saved under the same name is refused only
    // for file windows; here the file opens in a window of its own once the
    // instrument window is gone.
    const Messdaten kopie = gelesen;
    geraet->Schliessen();
    // The data is saved, so closing asks nothing; flushing the deferred delete frees the slot.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(DateiOeffnen(*mdi, datei), kDateiErledigt);
    // FreierQDXPlatz hands out the lowest free slot from 1, so the file window takes the slot just
    // freed.
    const int16_t dateiSlot = slot;
    frm_QDX* geoeffnet = Fenster(dateiSlot);
    ASSERT_TRUE(geoeffnet);
    // A window opened from a file has no instrument address.
    EXPECT_EQ(geoeffnet->Basisadresse(), 0);
    const Messdaten& d2 = geoeffnet->Daten();
    const Messdaten& gelesen2 = kopie;
    ASSERT_EQ(d2.Datensaetze(), gelesen2.Datensaetze());
    ASSERT_EQ(d2.DatenKanalzahl(), gelesen2.DatenKanalzahl());
    for (int k = 1; k <= d2.DatenKanalzahl(); ++k) {
        for (int32_t i = 1; i <= d2.Datensaetze(); ++i)
            EXPECT_DOUBLE_EQ(d2.Daten_Y(k, i), gelesen2.Daten_Y(k, i)) << k << "/" << i;
    }
    for (int32_t i = 1; i <= d2.Datensaetze(); ++i)
        EXPECT_NEAR(d2.Daten_T(i), gelesen2.Daten_T(i), 1e-6);
    EXPECT_EQ(d2.ZusLoggerKanaele, 1);
    EXPECT_EQ(d2.LIDTexte, gelesen2.LIDTexte);
    EXPECT_EQ(d2.DatenMessart.value(0), gelesen2.DatenMessart.value(0));
    EXPECT_EQ(Register().QDXStatus[dateiSlot].DatenGeaendert, 0);

    // Opening it again brings that window forward instead of a second one.
    ASSERT_EQ(DateiOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_EQ(mdi->Arbeitsflaeche()->subWindowList().size(), 1);

    // Another instrument window may not save under the name this file window shows.
    frm_QDX* zweites = Fenster(mdi->QDXFensterOeffnen(QStringLiteral("Address 01"), 1));
    ASSERT_TRUE(zweites);
    zweites->LeseLoggerspeicher(-1);
    // The first answer is the taken name; after the refusal the second prompt is cancelled, hence
    // kDateiAbgebrochen and box text 728.
    d.dialoge.dateien = {datei, std::nullopt};
    EXPECT_EQ(zweites->DateiSpeichernUnter(), kDateiAbgebrochen);
    EXPECT_EQ(d.dialoge.boxen.last().text, LadeText(728));
}

TEST_F(Dateifenster, MissingAndForeignFiles)
{
    const QString fehlt = ordner.filePath(QStringLiteral("fehlt.bmd"));
    // The missing path is put into the recent-file list first, so the test can check that opening
    // it removes the entry.
    Einstellungen::LetzteDateiHinzufuegen(fehlt);
    EXPECT_EQ(DateiOeffnen(*mdi, fehlt), kDateiFehlt);
    EXPECT_EQ(d.dialoge.boxen.last().text, LadeText(719));
    EXPECT_TRUE(Einstellungen::LetzteDateien().isEmpty());

    QFile fremd(ordner.filePath(QStringLiteral("fremd.bmd")));
    ASSERT_TRUE(fremd.open(QIODevice::WriteOnly));
    // 5000 bytes of 'x' do not form a measurement file.
    fremd.write(QByteArray(5000, 'x'));
    fremd.close();
    // The open still returns kDateiErledigt; the failure shows as box 724 and the window it
    // created is closed again, which only completes once deferred deletes are flushed.
    EXPECT_EQ(DateiOeffnen(*mdi, fremd.fileName()), kDateiErledigt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(d.dialoge.boxen.last().text, LadeText(724));
    EXPECT_TRUE(mdi->Arbeitsflaeche()->subWindowList().isEmpty()) << "the new window is closed again";
    EXPECT_FALSE(Register().FensterOffen());
}

TEST_F(Dateifenster, ClosingWithUnsavedDataAsks)
{
    const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address 01"), 1);
    frm_QDX* geraet = Fenster(slot);
    geraet->LeseLoggerspeicher(-1);
    ASSERT_EQ(Register().QDXStatus[slot].DatenGeaendert, -1);

    // Yes to saving, then the save dialog is cancelled: the window must stay.
    d.dialoge.antworten = {Antwort::Ja};
    d.dialoge.dateien = {std::nullopt}; // the save dialog is cancelled
    geraet->Schliessen();
    EXPECT_TRUE(Register().QDXInBenutzung(slot)) << "cancelling the save keeps the window";

    // No closes the window and frees its slot.
    d.dialoge.antworten = {Antwort::Nein};
    geraet->Schliessen();
    EXPECT_FALSE(Register().QDXInBenutzung(slot));
}

namespace {

// A one-channel file as another writer makes it.
QString FremdeDatei(const QString& pfad, const QString& kommentar)
{
    // The file has one channel and three cyclic records with values 21 to 23, written by
    // bmd::Schreiben, which must report error number 0.
    Geraetebeschreibung g;
    g.kanaele.resize(1);
    Messdaten daten;
    daten.Anlegen(1, 3);
    daten.DatenMessart[0] = QStringLiteral("1: Temperature");
    daten.DatenZyklisch = true;
    daten.DatenZykluszeit = 60;
    daten.LoggerdatenStart = 45000.5;
    for (int32_t i = 1; i <= 3; ++i)
        daten.Daten_Y(1, i) = 20 + i;
    EXPECT_EQ(bmd::Schreiben(pfad, g, daten, kommentar).nummer, 0);
    return pfad;
}

QByteArray Inhalt(const QString& pfad)
{
    QFile f(pfad);
    // An unreadable file gives an empty array, so the comparison fails instead of the test
    // stopping.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST_F(Dateifenster, SavingChangesOnlyWhatTheUserChanged)
{
    // Lines ended by CR LF and by LF alone, a non-breaking space, trailing blanks.
    const QString original = FremdeDatei(ordner.filePath(QStringLiteral("fremd.bmd")),
                                         QStringLiteral("Line one\r\nLine\u00A0two  \r\nthree\nend  "));
    ASSERT_EQ(DateiOeffnen(*mdi, original), kDateiErledigt);
    frm_QDX* fenster = Fenster(1);
    ASSERT_TRUE(fenster);

    const QString kopie = ordner.filePath(QStringLiteral("kopie.bmd"));
    d.dialoge.dateien = {kopie};
    ASSERT_EQ(fenster->DateiSpeichernUnter(), kDateiErledigt);
    // With nothing changed, saving reproduces the foreign file byte for byte, including its mixed
    // line ends and trailing blanks.
    EXPECT_EQ(Inhalt(kopie), Inhalt(original));

    // What the user types is saved with the file format's CR LF.
    fenster->findChild<QPlainTextEdit*>(QStringLiteral("txb_Kommentar"))->setPlainText(QStringLiteral("first\nsecond"));
    d.dialoge.dateien = {kopie};
    ASSERT_EQ(fenster->DateiSpeichernUnter(), kDateiErledigt);
    // The LF typed into the comment field is written as CR LF.
    EXPECT_EQ(bmd::Lesen(kopie).inhalt.kommentar, QStringLiteral("first\r\nsecond"));
}

TEST_F(Dateifenster, ExportIsTheSameFromTheWindowAndFromTheCommandLine)
{
    // As the export dialog's OK stores them: text dates.
    Einstellungen::Exporteinstellungen e = Einstellungen::LeseExporteinstellungen();
    // Text dates are stored as the settings, which the window's export then uses.
    SetzeDatumsart(e, Exportdatum::Text);
    Einstellungen::SchreibeExporteinstellungen(e);

    FremdeDatei(ordner.filePath(QStringLiteral("keller.bmd")), QStringLiteral("Cellar east wall   \r\nsecond line  "));
    ASSERT_EQ(DateiOeffnen(*mdi, ordner.filePath(QStringLiteral("keller.bmd"))), kDateiErledigt);
    frm_QDX* fenster = Fenster(1);
    ASSERT_TRUE(fenster);
    const QString ausFenster = ordner.filePath(QStringLiteral("fenster.csv"));
    d.dialoge.dateien = {ausFenster};
    // The export file name comes from the scripted dialog.
    fenster->Exportieren();

    // The command line is given the file's name relative to its folder, and
    // the date choice as an option: it keeps its own defaults otherwise.
    QProcess cli;
    cli.setWorkingDirectory(ordner.path());
    // The working directory resolves the relative names; the date choice has to be passed, since
    // the command line keeps its own defaults.
    cli.start(QStringLiteral(KOVRA_CLI), {QStringLiteral("export"), QStringLiteral("keller.bmd"),
                                          QStringLiteral("cli.csv"), QStringLiteral("--date"), QStringLiteral("text")});
    // The run may take up to 60 seconds; a non-zero exit prints the program's standard error.
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    const QByteArray erwartet = Inhalt(ausFenster);
    ASSERT_FALSE(erwartet.isEmpty());
    // Both exports must match byte for byte.
    EXPECT_EQ(Inhalt(ordner.filePath(QStringLiteral("cli.csv"))), erwartet);
}
