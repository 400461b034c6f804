/*
 * Tests the four logger dialogs (start, stop, read, clear) and the free functions that decide
 * which instrument windows they list and whether they act without showing. Each test builds
 * test-double instrument windows in the program's window registry through the fixture and scripts
 * the bus replies per address and function. It then drives a dialog through Laden, Oeffnen and its
 * OK or Cancel buttons. Finally it checks the commands each window received, the bus request
 * history and the message boxes recorded in d.dialoge. Table-driven tests empty the registry, the
 * window list and the recorded boxes at the top of each case, because these persist across
 * iterations.
 */
#include "common/Fehlertext.h"
#include "instrument/Loggerdialoge.h"
#include "state/Programmzustand.h"

#include "app/Hauptfensterlogik.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "instrument/frm_QDXLoggerLesen.h"
#include "instrument/frm_QDXLoggerLoeschen.h"
#include "instrument/frm_QDXLoggerStarten.h"
#include "instrument/frm_QDXLoggerStoppen.h"
#include "support/SkriptTransport.h"
#include "support/Testfall.h"
#include "support/Testfenster.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>

using namespace kovra;
using namespace kovra::quorlink;
using test::SkriptTransport;
using test::TestQDXFenster;

namespace {

// Port number under which the scripted bus is registered and which the program state selects as
// its COM port; SetUp, TearDown and the broken-port test all use this same number.
constexpr int16_t kPort = 9;
using Box = test::SkriptDialoge::Box;

// Instrument windows (test doubles) in the program's registry, on a scripted
// bus. Every instrument answers the reading request; its logger state (code
// 229) is set per test.
class Loggerdialoge : public test::Testfall {
protected:
    // Leaves every test with its port open and an empty registry; the base SetUp runs first so the
    // fixture members it provides exist before the port is configured.
    void SetUp() override
    {
        Testfall::SetUp();
        ProgrammtexteBilden();
        Zustand().ComPort = kPort;
        // The factory builds a fresh line on the shared bus each time the port is opened, so a
        // dialog that reopens the port talks to the same script and history as the test.
        RegistriereSimuliertenPort(kPort, QStringLiteral("test bus"),
                                   [this](QString&) { return std::make_unique<test::SkriptLeitung>(bus); });
        Zustand().SchnittstelleOffen = true;
        // Opens the transport at once so tests start with the port open; tests that need it closed
        // call QLCloseCom and clear SchnittstelleOffen themselves.
        OeffneMitTransport(std::make_unique<test::SkriptLeitung>(bus), 8);
    }
    // Undoes SetUp: the port is closed before its simulated registration goes away, and the
    // registry is emptied so the next test gets slots from the start again.
    void TearDown() override
    {
        QLCloseCom();
        EntferneSimuliertenPort(kPort);
        Zustand().SchnittstelleOffen = false;
        Register().Leeren();
    }

    // Creates a live instrument window at the next free slot, defaulting to a logger-capable
    // window in cyclic mode with a 60-second interval and state 7, which later tests treat as
    // halted. Address 0 stands for a file window, so no bus replies are scripted for it.
    TestQDXFenster& Instrument(int16_t adresse, int32_t zustand = 7)
    {
        Fensterregister& reg = Register();
        // In an emptied registry, slots are handed out from 1 in creation order; the listing test
        // relies on this, expecting address 1 in slot 1 and address 4 in slot 4.
        const int16_t slot = reg.FreierQDXPlatz();
        reg.QDXStatus[slot] = QDXStatusSatz{adresse, 0, 0};
        // The windows are held by unique_ptr, so the reference returned below stays valid when
        // later calls grow the vector.
        fenster.push_back(std::make_unique<TestQDXFenster>(reg, slot));
        TestQDXFenster& w = *fenster.back();
        w.titel = QStringLiteral("Address %1").arg(adresse);
        w.logger = true;
        w.zyklisch = true;
        w.zykluszeit = 60;
        if (adresse != 0) {
            // Scripts a successful reading reply and the logger state reply for this address, so
            // the instrument counts as answering on the bus.
            bus.Setze(adresse, F_Messwert, 0, 2, {7.01});
            bus.Setze(adresse, F_LoggerZustand, 0, zustand);
        }
        // Only state 1 marks the window as active, that is, recording.
        w.aktiv = zustand == 1;
        return w;
    }

    // A recording logger with data whose stop command halts it.
    TestQDXFenster& Aufzeichnend(int16_t adresse)
    {
        // State 1 with data and 10 records; the stop hook rescripts the state to 7, so a state
        // request issued after stop reads halted.
        TestQDXFenster& w = Instrument(adresse, 1);
        w.hatDaten = true;
        w.infoDatensaetze = 10;
        // The hook runs for each command the window receives, after the command is recorded in
        // befehle; it captures the address by value.
        w.beiBefehl = [this, adresse](const QString& b) {
            if (b == QStringLiteral("stop"))
                bus.Setze(adresse, F_LoggerZustand, 0, 7);
        };
        return w;
    }

    // Requests of one function, with their 32-bit value and buffer element 0.
    struct Anfrage {
        int adresse;
        uint32_t r;
        double b0;
        // The defaulted comparison checks all three fields, so an expectation also fixes the order
        // of requests and their b0 value.
        bool operator==(const Anfrage&) const = default;
        // Lets GoogleTest print mismatching requests in failure messages.
        friend void PrintTo(const Anfrage& a, std::ostream* os)
        {
            *os << "(" << a.adresse << ", r " << a.r << ", b0 " << a.b0 << ")";
        }
    };
    // Filters the bus history by function, keeping the order in which requests were sent.
    std::vector<Anfrage> Anfragen(int funktion) const
    {
        std::vector<Anfrage> liste;
        for (const auto& a : bus.verlauf) {
            // A request without buffer values records b0 as 0.0, which is why expectations such as
            // {1, 600, 0} match a cycle write that carries no buffer.
            if (a.funktion == funktion)
                liste.push_back({a.adresse, a.r, a.werte.zahlen.empty() ? 0.0 : a.werte.zahlen[0]});
        }
        return liste;
    }

    // Probes the port by sending to address 99, which no test scripts; any result other than
    // R_PortNichtOffen, including no answer, counts as open.
    bool PortOffen()
    {
        Austauschblock b;
        return QLTransmit(99, F_Messwert, b) != R_PortNichtOffen;
    }

    // Texts of all recorded message boxes, in the order they were shown.
    QStringList Texte() const
    {
        QStringList t;
        for (const Box& b : d.dialoge.boxen)
            t << b.text;
        return t;
    }

    template <typename T>
    static T* Element(QWidget& form, const QString& name)
    {
        T* element = form.findChild<T*>(name);
        // The failure is non-fatal: a missing widget still returns nullptr, so a caller that must
        // dereference it has to check first, as the combo box check does.
        EXPECT_NE(element, nullptr) << name.toStdString();
        return element;
    }

    // Opens the dialog as the main window does. When it shows itself, it is
    // cancelled from the event loop; tells whether it showed.
    static bool OeffnenUndZeigen(Loggerform& form)
    {
        bool gezeigt = false;
        // The zero timer is tied to the form, so it dies with it. It fires once an event loop
        // runs, which is inside Oeffnen only if the dialog shows itself modally. If the form is
        // not visible then, the dialog acted without showing and the lambda does nothing.
        QTimer::singleShot(0, &form, [&form, &gezeigt] {
            if (!form.isVisible())
                return;
            gezeigt = true;
            // Cancelling through the button keeps the test from blocking in the dialog's event
            // loop.
            form.findChild<QPushButton*>(QStringLiteral("btn_Cancel"))->click();
        });
        form.Oeffnen();
        return gezeigt;
    }

    // Scripted bus shared by the fixture's transport and every reopened port; verlauf records each
    // request and schweigen silences an address.
    SkriptTransport bus;
    // Owns the test windows whose slots are registered; it is cleared together with the registry
    // so no window outlives its slot.
    std::vector<std::unique_ptr<TestQDXFenster>> fenster;
};

} // namespace

// Slots 1 to 6 hold addresses 1, 0, 2, 4, 5 and 6. Slot 2 is a file window, slot 3 has no logger
// function and slot 4 is freed, so none of these three is ever listed.
TEST_F(Loggerdialoge, ListsQualifyingLiveWindowsInSlotOrder)
{
    auto& recording = Aufzeichnend(1);
    Instrument(0).hatDaten = true; // a file window
    Instrument(2).logger = false;  // no logger function
    auto& frei = Instrument(4);
    frei.hatDaten = true;
    auto& mehrfach = Instrument(5);
    mehrfach.mehrfach = true;
    mehrfach.aufzeichnungen = 3;
    mehrfach.hatDaten = true;
    Instrument(6); // logger without data
    // The freed slot's window object still exists and has data, yet the lists must skip it.
    Register().QDXFreigeben(4);
    (void)recording;

    struct Fall {
        Loggerdialog art;
        std::vector<int16_t> plaetze;
        int16_t auswahlen;
    };
    // Choices count one per single logger and one per recording of a multi-recording logger. For
    // Start the listed slots 1, 5 and 6 give 1 + 3 + 1 = 5; Read and Clear list only the windows
    // with data, 1 and 5, giving 1 + 3 = 4.
    const Fall faelle[] = {
        {Loggerdialog::Starten, {1, 5, 6}, 5},
        {Loggerdialog::Stoppen, {1}, 1},
        {Loggerdialog::Lesen, {1, 5}, 4},
        {Loggerdialog::Loeschen, {1, 5}, 4},
    };
    for (const Fall& f : faelle) {
        const Loggerliste liste = LoggerListe(f.art, Register());
        EXPECT_EQ(liste.fenster, f.plaetze) << LoggerdialogTitel(f.art).toStdString();
        // Instrument windows are the live non-file windows, slots 1, 3, 5 and 6, so the count is 4
        // for every dialog kind, including the one without a logger.
        EXPECT_EQ(liste.instrumentfenster, 4) << LoggerdialogTitel(f.art).toStdString();
        EXPECT_EQ(liste.auswahlen, f.auswahlen) << LoggerdialogTitel(f.art).toStdString();
        ASSERT_EQ(liste.titel.size(), qsizetype(f.plaetze.size()));
        EXPECT_EQ(liste.titel[0], QStringLiteral("Address 1"));
    }
}

TEST_F(Loggerdialoge, ActivationRules)
{
    struct Fall {
        Loggerdialog art;
        int16_t instrumente, gelistet, auswahlen;
        bool sofort;
    };
    // Each case gives instrument windows, listed windows and choices. Stop and Read act at once
    // only with one instrument window, one listed window and one choice. Clear still acts at once
    // with three choices but not with nothing listed. Start never acts at once.
    const Fall faelle[] = {
        {Loggerdialog::Stoppen, 1, 1, 1, true},
        {Loggerdialog::Stoppen, 2, 1, 1, false},
        {Loggerdialog::Loeschen, 1, 1, 3, true},
        {Loggerdialog::Loeschen, 1, 0, 0, false},
        {Loggerdialog::Lesen, 1, 1, 1, true},
        {Loggerdialog::Lesen, 1, 1, 3, false}, // one multi-recording logger still shows its choices
        {Loggerdialog::Lesen, 2, 1, 1, false},
        {Loggerdialog::Starten, 1, 1, 1, false},
    };
    for (const Fall& f : faelle) {
        Loggerliste liste;
        liste.instrumentfenster = f.instrumente;
        // Fills the list with gelistet copies of slot 1; only the size and the two counts vary
        // between cases.
        liste.fenster.assign(std::size_t(f.gelistet), 1);
        liste.auswahlen = f.auswahlen;
        EXPECT_EQ(SofortOk(f.art, liste), f.sofort) << LoggerdialogTitel(f.art).toStdString() << " " << f.instrumente
                                                    << "/" << f.gelistet << "/" << f.auswahlen;
    }
}

TEST_F(Loggerdialoge, StopDialogWithOneRecordingInstrumentStopsWithoutShowing)
{
    struct Fall {
        bool zweitesInstrument;
        bool gezeigt;
        QStringList befehle;
    };
    // With one recording instrument the dialog stops it without showing. A second, halted
    // instrument window raises the instrument count to 2, so the dialog shows and the helper's
    // Cancel sends nothing.
    const Fall faelle[] = {
        {false, false, {QStringLiteral("stop")}},
        {true, true, {}}, // a second instrument window: the dialog shows; Cancel stops nothing
    };
    for (const Fall& f : faelle) {
        // Each case rebuilds its windows, so the second case starts at slot 1 again.
        Register().Leeren();
        fenster.clear();
        auto& w = Aufzeichnend(1);
        if (f.zweitesInstrument)
            Instrument(2);
        frm_QDXLoggerStoppen dialog;
        EXPECT_EQ(OeffnenUndZeigen(dialog), f.gezeigt);
        EXPECT_TRUE(dialog.Beendet());
        EXPECT_EQ(w.befehle, f.befehle);
        EXPECT_FALSE(Zustand().LoggerDialogOffen);
        EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    }
}

TEST_F(Loggerdialoge, StopHandlesRecordingLoggersAndEndsAtAFailingStateRequest)
{
    auto& a = Aufzeichnend(1);
    auto& halted = Instrument(2, 7);
    halted.aktiv = true; // listed as active, but its state reads halted
    auto& stumm = Aufzeichnend(3);
    auto& danach = Aufzeichnend(4);
    // Address 3 is silenced before Laden, yet all four windows are listed; the failure appears
    // only when OK asks for its state.
    bus.schweigen[3] = true;

    frm_QDXLoggerStoppen dialog;
    dialog.Laden();
    // The halted window is listed because it is flagged active, though its scripted state is 7.
    ASSERT_EQ(dialog.Liste().Anzahl(), 4);
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

    EXPECT_EQ(a.befehle, QStringList{QStringLiteral("stop")});
    EXPECT_TRUE(halted.befehle.isEmpty());
    EXPECT_TRUE(stumm.befehle.isEmpty());
    // The first failing state request ends the stop loop with one warning, so the recording logger
    // after it is neither asked nor stopped.
    EXPECT_TRUE(danach.befehle.isEmpty()) << "no box after a failed state request";
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(15));
    EXPECT_EQ(d.dialoge.boxen[0].text, FehlerText(R_KeineAntwort));
    EXPECT_TRUE(dialog.Beendet());
}

// Two recording instruments share a single question: No sends nothing to either, Yes sends each
// stop followed by read 0.
TEST_F(Loggerdialoge, ReadAsksOnceForAllRecordingInstrumentsAndNoReadsNothing)
{
    struct Fall {
        Antwort antwort;
        QStringList befehle;
    };
    const Fall faelle[] = {
        {Antwort::Nein, {}},
        {Antwort::Ja, {QStringLiteral("stop"), QStringLiteral("read 0")}},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& a = Aufzeichnend(1);
        auto& b = Aufzeichnend(2);
        // One scripted answer only; a second question would find no answer queued, and the
        // single-box assertion below would fail.
        d.dialoge.antworten = {f.antwort};

        frm_QDXLoggerLesen dialog;
        dialog.Laden();
        EXPECT_TRUE(Zustand().LoggerDialogOffen);
        bool auslesenWaehrendLesen = false;
        // Replaces the stop hook after Laden; the flag is overwritten on each command, so it ends
        // up holding AuslesenAktiv as seen at the last command, read 0.
        a.beiBefehl = [&](const QString&) { auslesenWaehrendLesen = Zustand().AuslesenAktiv; };
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        EXPECT_EQ(a.befehle, f.befehle);
        EXPECT_EQ(b.befehle, f.befehle);
        ASSERT_EQ(d.dialoge.boxen.size(), 1);
        EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Frage);
        EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(313));
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(720));
        EXPECT_EQ(auslesenWaehrendLesen, f.antwort == Antwort::Ja);
        EXPECT_FALSE(Zustand().AuslesenAktiv);
        EXPECT_FALSE(Zustand().LoggerDialogOffen);
        EXPECT_TRUE(dialog.Beendet());
    }
}

// One multi-recording logger with three recordings shows its choices; the preselected last index 2
// reads recording 2, and choosing index 0 reads recording 0.
TEST_F(Loggerdialoge, ReadOffersTheRecordingsOfAMultiRecordingLogger)
{
    auto& w = Instrument(1, 7);
    w.mehrfach = true;
    w.aufzeichnungen = 3;
    w.hatDaten = true;

    struct Fall {
        int wahl; // -1: keep the preselection
        QString befehl;
    };
    // Each case first opens the dialog to see that it shows and sends nothing, then loads the same
    // dialog object again to drive its widgets.
    for (const Fall& f : {Fall{-1, QStringLiteral("read 2")}, Fall{0, QStringLiteral("read 0")}}) {
        w.befehle.clear();
        frm_QDXLoggerLesen dialog;
        // One instrument but three choices: the dialog shows itself.
        EXPECT_TRUE(OeffnenUndZeigen(dialog));
        EXPECT_TRUE(w.befehle.isEmpty());

        dialog.Laden();
        auto* kombi = Element<QComboBox>(dialog, QStringLiteral("cmb_Aufzeichnungen1"));
        ASSERT_NE(kombi, nullptr);
        ASSERT_EQ(kombi->count(), 3);
        EXPECT_EQ(kombi->itemText(2), QStringLiteral("Recording 3"));
        // The combo box preselects the last recording, shown as "Recording 3".
        EXPECT_EQ(kombi->currentIndex(), 2);
        auto* kaestchen = Element<QCheckBox>(dialog, QStringLiteral("chk_QDX1"));
        // Unchecking the instrument disables its recording choice, and checking it again enables
        // it.
        kaestchen->setChecked(false);
        EXPECT_FALSE(kombi->isEnabled());
        kaestchen->setChecked(true);
        EXPECT_TRUE(kombi->isEnabled());

        if (f.wahl >= 0)
            kombi->setCurrentIndex(f.wahl);
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();
        EXPECT_EQ(w.befehle, QStringList{f.befehl});
    }
}

// Only slot 1, address 1, is marked as holding changed data, so only it is asked to save first.
// The second window reads in every case, even when Cancel is given.
TEST_F(Loggerdialoge, ReadAsksToSaveUnsavedDataFirst)
{
    struct Fall {
        Antwort antwort;
        int16_t speicherergebnis;
        QStringList befehle;
    };
    // Yes saves and reads only when saving returns 0; a save result of 2 stops that window before
    // reading. No reads without saving, and Cancel sends nothing to the asked window.
    const Fall faelle[] = {
        {Antwort::Ja, 0, {QStringLiteral("save"), QStringLiteral("read 0")}},
        {Antwort::Ja, 2, {QStringLiteral("save")}},
        {Antwort::Nein, 0, {QStringLiteral("read 0")}},
        {Antwort::Abbrechen, 0, {}},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& w = Instrument(1, 7);
        w.hatDaten = true;
        w.speicherergebnis = f.speicherergebnis;
        auto& ohne = Instrument(2, 7);
        ohne.hatDaten = true;
        // Slot 1 is the first instrument created in the emptied registry, that is, address 1.
        Register().QDXStatus[1].DatenGeaendert = -1;
        d.dialoge.antworten = {f.antwort};

        frm_QDXLoggerLesen dialog;
        dialog.Laden();
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        EXPECT_EQ(w.befehle, f.befehle) << int(f.antwort);
        EXPECT_EQ(ohne.befehle, QStringList{QStringLiteral("read 0")});
        ASSERT_EQ(d.dialoge.boxen.size(), 1);
        EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Address 1: ") + LadeText(313));
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(722));
    }
}

// The question is asked once before any command, so Cancel and Enter send not even stop. A
// recording logger is stopped first and cleared only if its state then reads 7. A halted logger is
// cleared directly, and state 0 gets nothing.
TEST_F(Loggerdialoge, ClearStopsFirstAndClearsOnlyWhatThenReadsHalted)
{
    struct Fall {
        int32_t zustand;
        int32_t nachStopp;              // state after the stop command
        std::optional<Antwort> antwort; // to "clear all?"; none: Enter
        QStringList befehle;
    };
    // Reads as: state at start, state after stop, answer, expected commands; for example, 1 then 1
    // gives stop without clear, because the logger still reads recording.
    const Fall faelle[] = {
        {1, 7, Antwort::Ok, {QStringLiteral("stop"), QStringLiteral("clear")}},
        {1, 1, Antwort::Ok, {QStringLiteral("stop")}},
        {1, 0, Antwort::Ok, {QStringLiteral("stop")}},
        {7, 7, Antwort::Ok, {QStringLiteral("clear")}},
        {0, 0, Antwort::Ok, {}},
        {1, 7, Antwort::Abbrechen, {}},
        {7, 7, std::nullopt, {}}, // Enter never clears a logger
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& w = Instrument(1, f.zustand);
        w.hatDaten = true;
        // The case is captured by reference; it lives for the whole iteration in which the dialog
        // runs.
        w.beiBefehl = [this, &f](const QString& b) {
            if (b == QStringLiteral("stop"))
                bus.Setze(1, F_LoggerZustand, 0, f.nachStopp);
        };
        auto& zweites = Instrument(2, 7);
        zweites.hatDaten = true;
        // With no answer queued, the box returns its default button, which the assertions below
        // show is Cancel.
        d.dialoge.antworten.clear();
        if (f.antwort)
            d.dialoge.antworten = {*f.antwort};

        frm_QDXLoggerLoeschen dialog;
        dialog.Laden();
        // Unchecking the second instrument leaves it out, though it is halted with data and would
        // otherwise be cleared.
        Element<QCheckBox>(dialog, QStringLiteral("chk_QDX2"))->setChecked(false);
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        EXPECT_EQ(w.befehle, f.befehle) << f.zustand << " " << f.nachStopp;
        EXPECT_TRUE(zweites.befehle.isEmpty()) << "unchecked";
        ASSERT_EQ(d.dialoge.boxen.size(), 1);
        EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(36));
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(741));
        EXPECT_EQ(d.dialoge.boxen[0].knoepfe, Knoepfe::OkAbbrechen);
        EXPECT_EQ(d.dialoge.boxen[0].vorgabe, Antwort::Abbrechen);
        EXPECT_TRUE(dialog.Beendet());
    }
}

// Clearing is possible when a live instrument window has records or is a multi-recording logger; a
// file window at address 0 never counts, even with 5 records.
TEST_F(Loggerdialoge, ClearIsOfferedOnlyWhenSomethingCanBeCleared)
{
    struct Fall {
        int32_t datensaetze;
        bool mehrfach;
        int16_t adresse;
        bool moeglich;
    };
    const Fall faelle[] = {
        {0, false, 1, false}, {5, false, 1, true}, {0, true, 1, true}, {5, false, 0, false}, // a file window
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        auto& w = Instrument(f.adresse);
        w.infoDatensaetze = f.datensaetze;
        w.mehrfach = f.mehrfach;
        EXPECT_EQ(LoggerLoeschenMoeglich(Register()), f.moeglich) << f.datensaetze << f.mehrfach << f.adresse;
    }
}

// Starting with the port closed, every dialog opens it to list its two windows without setting
// SchnittstelleOffen. After OK or Cancel the port is closed again, except by Start, which leaves
// it open either way.
TEST_F(Loggerdialoge, PortIsOpenedForTheDialogAndClosedAgainExceptByStart)
{
    struct Fall {
        Loggerdialog art;
        bool abbrechen;
        bool offenDanach;
    };
    const Fall faelle[] = {
        {Loggerdialog::Stoppen, false, false},  {Loggerdialog::Stoppen, true, false},
        {Loggerdialog::Lesen, false, false},    {Loggerdialog::Lesen, true, false},
        {Loggerdialog::Loeschen, false, false}, {Loggerdialog::Loeschen, true, false},
        {Loggerdialog::Starten, false, true},   {Loggerdialog::Starten, true, true},
    };
    for (const Fall& f : faelle) {
        const QString fall = LoggerdialogTitel(f.art) + (f.abbrechen ? QStringLiteral(" cancel") : QString());
        Register().Leeren();
        fenster.clear();
        // Closes the fixture's port so the dialog under test has to open it itself.
        QLCloseCom();
        Zustand().SchnittstelleOffen = false;
        Aufzeichnend(1);
        Aufzeichnend(2);
        // OK to "the former recording will be lost" for both (Enter would cancel).
        d.dialoge.antworten.clear();
        // Both recording windows are cyclic by default, so Start asks the lost-recording question
        // once for each; other dialogs get no answers.
        if (f.art == Loggerdialog::Starten)
            d.dialoge.antworten = {Antwort::Ok, Antwort::Ok};

        std::unique_ptr<Loggerform> dialog;
        switch (f.art) {
        case Loggerdialog::Starten: dialog = std::make_unique<frm_QDXLoggerStarten>(); break;
        case Loggerdialog::Stoppen: dialog = std::make_unique<frm_QDXLoggerStoppen>(); break;
        case Loggerdialog::Lesen: dialog = std::make_unique<frm_QDXLoggerLesen>(); break;
        case Loggerdialog::Loeschen: dialog = std::make_unique<frm_QDXLoggerLoeschen>(); break;
        }
        dialog->Laden();
        EXPECT_EQ(Zustand().LoggerDialogOffen, f.art != Loggerdialog::Starten) << fall.toStdString();
        ASSERT_EQ(dialog->Liste().Anzahl(), 2) << fall.toStdString() << ": listed over the port the dialog opened";
        // The dialog's own opening of the port must not mark the program interface as open.
        EXPECT_FALSE(Zustand().SchnittstelleOffen) << fall.toStdString();
        dialog->findChild<QPushButton*>(f.abbrechen ? QStringLiteral("btn_Cancel") : QStringLiteral("btn_Ok"))->click();
        EXPECT_TRUE(dialog->Beendet()) << fall.toStdString();
        EXPECT_FALSE(Zustand().LoggerDialogOffen) << fall.toStdString();
        // Start, like the others, also clears LoggerDialogOffen once finished.
        EXPECT_EQ(PortOffen(), f.offenDanach) << fall.toStdString();
    }
}

// Both Escape and closing the window end the read dialog as a cancel: not visible, finished,
// polling allowed again and nothing asked or read.
TEST_F(Loggerdialoge, EscapeAndTheCloseBoxCancel)
{
    const struct {
        const char* name;
        std::function<void(QWidget&)> beenden;
    } faelle[] = {
        {"Escape",
         [](QWidget& form) {
             // The key event is delivered synchronously to the dialog while it runs its own event
             // loop.
             QKeyEvent taste(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QCoreApplication::sendEvent(&form, &taste);
         }},
        {"close box", [](QWidget& form) { form.close(); }},
    };
    for (const auto& f : faelle) {
        Register().Leeren();
        fenster.clear();
        // Two instruments, so the dialog shows itself instead of reading at once.
        Aufzeichnend(1);
        Aufzeichnend(2);
        frm_QDXLoggerLesen dialog;
        bool gezeigt = false;
        // The timer fires inside Oeffnen's event loop; it records visibility before ending the
        // dialog.
        QTimer::singleShot(0, &dialog, [&] {
            gezeigt = dialog.isVisible();
            f.beenden(dialog);
        });
        dialog.Oeffnen();
        EXPECT_TRUE(gezeigt) << f.name;
        EXPECT_TRUE(dialog.Beendet()) << f.name;
        EXPECT_FALSE(dialog.isVisible()) << f.name;
        EXPECT_FALSE(Zustand().LoggerDialogOffen) << f.name << ": the poll runs again";
        EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << f.name << ": nothing was asked or read";
    }
}

// A port whose factory returns no line cannot be opened. Both dialogs then list nothing, keep OK
// disabled and show one error box whose title depends on the dialog.
TEST_F(Loggerdialoge, PortThatCannotBeOpenedLeavesOkDisabled)
{
    for (const bool start : {false, true}) {
        d.dialoge.boxen.clear();
        QLCloseCom();
        Zustand().SchnittstelleOffen = false;
        // Re-registers the test port number with a failing factory; TearDown removes it.
        RegistriereSimuliertenPort(kPort, QStringLiteral("broken"), [](QString&) { return nullptr; });
        // The registry is not emptied between the two passes, so the second pass has two recording
        // windows; the list must still be empty.
        Aufzeichnend(1);
        std::unique_ptr<Loggerform> dialog;
        if (start)
            dialog = std::make_unique<frm_QDXLoggerStarten>();
        else
            dialog = std::make_unique<frm_QDXLoggerStoppen>();
        dialog->Laden();
        EXPECT_FALSE(dialog->findChild<QPushButton*>(QStringLiteral("btn_Ok"))->isEnabled());
        EXPECT_EQ(dialog->Liste().Anzahl(), 0);
        ASSERT_EQ(d.dialoge.boxen.size(), 1);
        EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Fehler);
        EXPECT_EQ(d.dialoge.boxen[0].titel, start ? LadeText(16) : LadeText(15));
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(718) + QStringLiteral(": ") + FehlerText(R_PortFehlt));
        // Busy-cursor nesting must be back at zero after the failure.
        EXPECT_EQ(d.dialoge.sanduhrTiefe, 0);
    }
}

// The start option comes from the last listed instrument. Deactivated selects kDeaktivieren with
// an empty, disabled interval; cyclic selects kZyklisch showing the 90-second interval; manual
// selects kManuell with "---" disabled.
TEST_F(Loggerdialoge, StartPresetsTheOptionFromTheLastListedInstrument)
{
    struct Fall {
        bool deaktiviert, zyklisch;
        int option;
        QString zeit;
        bool zeitAktiv;
    };
    const Fall faelle[] = {
        {true, true, kDeaktivieren, QString(), false},
        {false, true, kZyklisch, IntervallText(90), true},
        {false, false, kManuell, QStringLiteral("---"), false},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        // The first instrument gets the opposite deactivated flag, so the preset would differ if
        // it were used.
        Instrument(1).deaktiviert = !f.deaktiviert; // the first instrument must not count
        auto& w = Instrument(2);
        w.deaktiviert = f.deaktiviert;
        w.zyklisch = f.zyklisch;
        w.zykluszeit = 90;
        bus.verlauf.clear();

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        EXPECT_TRUE(Element<QRadioButton>(dialog, QStringLiteral("opt_Logger%1").arg(f.option))->isChecked());
        auto* zeit = Element<QLineEdit>(dialog, QStringLiteral("txb_Zykluszeit"));
        EXPECT_EQ(zeit->text(), f.zeit) << f.option;
        EXPECT_EQ(zeit->isEnabled(), f.zeitAktiv) << f.option;
        // The chk_LoPo box stays hidden in all three cases.
        EXPECT_FALSE(Element<QCheckBox>(dialog, QStringLiteral("chk_LoPo"))->isVisibleTo(&dialog));
        EXPECT_TRUE(Element<QWidget>(dialog, QStringLiteral("pic_Loggers"))->isEnabled()) << "two instruments";
        EXPECT_TRUE(Anfragen(F_ParameterSchreiben).empty()) << "the preset sends nothing";
    }
}

// The only instrument is in manual mode. With 12 records, choosing the cyclic option sends nothing
// and shows the window's own 60-second interval. With no records it writes the mode, {1, 1, 51},
// and reads the interval, 300. A deactivated logger first gets {1, 1, 50}.
TEST_F(Loggerdialoge, StartCyclicOptionAsksTheLastInstrumentForAnInterval)
{
    struct Fall {
        bool deaktiviert;
        int32_t datensaetze;
        std::vector<Anfrage> parameter;
        bool zyklusGelesen;
        QString zeit;
    };
    const Fall faelle[] = {
        {false, 12, {}, false, IntervallText(60)}, // manual mode with records
        {false, 0, {{1, 1, 51}}, true, IntervallText(300)},
        {true, 0, {{1, 1, 50}, {1, 1, 51}}, true, IntervallText(300)},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        auto& w = Instrument(1);
        w.zyklisch = false;
        w.deaktiviert = f.deaktiviert;
        w.infoDatensaetze = f.datensaetze;
        // Scripts a successful parameter write and an interval read returning 300.
        bus.Setze(1, F_ParameterSchreiben, 0);
        bus.Setze(1, F_ZyklusLesen, 0, 300);
        bus.verlauf.clear();

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        // With a single instrument, its selection box is locked.
        EXPECT_FALSE(Element<QWidget>(dialog, QStringLiteral("pic_Loggers"))->isEnabled())
            << "the only instrument's box is locked";
        Element<QRadioButton>(dialog, QStringLiteral("opt_Logger1"))->click();
        EXPECT_EQ(Anfragen(F_ParameterSchreiben), f.parameter) << f.deaktiviert << f.datensaetze;
        EXPECT_EQ(Anfragen(F_ZyklusLesen).size(), f.zyklusGelesen ? 1u : 0u);
        auto* zeit = Element<QLineEdit>(dialog, QStringLiteral("txb_Zykluszeit"));
        EXPECT_EQ(zeit->text(), f.zeit);
        EXPECT_TRUE(zeit->isEnabled());
        EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    }
}

// An interval that does not parse keeps the dialog open, sends nothing and shows "Invalid Time!".
// "10 min" is accepted and written as 10 × 60 = 600.
TEST_F(Loggerdialoge, StartWithAnIntervalThatDoesNotParseStays)
{
    struct Fall {
        QString text;
        bool gueltig;
    };
    for (const Fall& f : {Fall{QStringLiteral("ten minutes"), false}, Fall{QStringLiteral("10 min"), true}}) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        Instrument(1);
        bus.verlauf.clear();
        // Answers OK in case the former recording question is asked.
        d.dialoge.antworten = {Antwort::Ok}; // the former recording may go

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        dialog.show();
        Element<QLineEdit>(dialog, QStringLiteral("txb_Zykluszeit"))->setText(f.text);
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        EXPECT_EQ(dialog.isVisible(), !f.gueltig) << f.text.toStdString();
        EXPECT_EQ(dialog.Beendet(), f.gueltig) << f.text.toStdString();
        // The invalid case is checked before anything reaches the bus, so the history stays empty.
        EXPECT_EQ(bus.verlauf.empty(), !f.gueltig) << f.text.toStdString();
        EXPECT_EQ(Texte().contains(QStringLiteral("Invalid Time!")), !f.gueltig) << f.text.toStdString();
        if (f.gueltig) {
            EXPECT_EQ(Anfragen(F_ZyklusSchreiben), (std::vector<Anfrage>{{1, 600, 0}}));
        }
    }
}

// A recording single-recording logger asks before restarting. Cancel sends nothing, and the dialog
// is shown again with its option and checkbox kept. OK stops, clears and requests the state, and
// for the cyclic option also writes mode {1, 1, 51} and logger command {1, 6, 0}.
TEST_F(Loggerdialoge, StartingARecordingSingleRecordingLoggerAsksFirst)
{
    struct Fall {
        int option;
        Antwort antwort;
        int text, titel;
        QStringList befehle;
    };
    const QString stop = QStringLiteral("stop"), clear = QStringLiteral("clear"), state = QStringLiteral("state");
    // Text and title numbers differ by option: 721 and 319 for cyclic, 731 and 454 for deactivate.
    const Fall faelle[] = {
        {kZyklisch, Antwort::Abbrechen, 721, 319, {}},
        {kZyklisch, Antwort::Ok, 721, 319, {stop, clear, state}},
        {kDeaktivieren, Antwort::Abbrechen, 731, 454, {}},
        {kDeaktivieren, Antwort::Ok, 731, 454, {stop, clear, QStringLiteral("deactivate"), state}},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& w = Aufzeichnend(1);
        bus.Setze(1, F_ParameterSchreiben, 0);
        bus.Setze(1, F_ZyklusSchreiben, 0);
        bus.Setze(1, F_LoggerBefehl, 0);
        d.dialoge.antworten = {f.antwort};

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        dialog.show();
        Element<QRadioButton>(dialog, QStringLiteral("opt_Logger%1").arg(f.option))->click();
        // Clearing the history after the option click leaves only the requests triggered by OK.
        bus.verlauf.clear();
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        const bool ja = f.antwort == Antwort::Ok;
        ASSERT_EQ(d.dialoge.boxen.size(), 1);
        EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Frage);
        EXPECT_EQ(d.dialoge.boxen[0].knoepfe, Knoepfe::OkAbbrechen);
        EXPECT_EQ(d.dialoge.boxen[0].vorgabe, Antwort::Abbrechen);
        EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(f.text));
        EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Address 1: ") + LadeText(f.titel));
        EXPECT_EQ(w.befehle, f.befehle) << f.option << int(f.antwort);
        // After a declined question the dialog is shown again instead of finishing.
        EXPECT_EQ(dialog.isVisible(), !ja) << "declined: shown again";
        EXPECT_EQ(dialog.Beendet(), ja);
        EXPECT_TRUE(Element<QRadioButton>(dialog, QStringLiteral("opt_Logger%1").arg(f.option))->isChecked());
        EXPECT_TRUE(Element<QCheckBox>(dialog, QStringLiteral("chk_QDX1"))->isChecked());
        // Deactivating sends neither a mode write nor a logger command, even after OK.
        const bool startet = ja && f.option == kZyklisch;
        const std::vector<Anfrage> modus = startet ? std::vector<Anfrage>{{1, 1, 51}} : std::vector<Anfrage>{};
        const std::vector<Anfrage> befehl = startet ? std::vector<Anfrage>{{1, 6, 0}} : std::vector<Anfrage>{};
        EXPECT_EQ(Anfragen(F_ParameterSchreiben), modus);
        EXPECT_EQ(Anfragen(F_LoggerBefehl), befehl);
    }
}

// A recording multi-recording logger in cyclic mode gets its own German Yes/No question with title
// KOVRALOG, and is only stopped. A halted one in cyclic mode is asked nothing. Manual or
// deactivate options ask to clear. A recording single logger in manual mode and a state-0 logger
// are asked nothing. Every case ends with a state request.
TEST_F(Loggerdialoge, StartQuestionsByLoggerKindAndState)
{
    const QString mehrfachFrage = QStringLiteral("Die laufende Mehrfach Aufzeichnung anhalten?");
    struct Fall {
        bool mehrfach;
        int32_t zustand;
        bool zyklisch;
        int option;
        QString frage; // empty: none asked
        QString titel;
        QStringList befehle; // before the state read at the end
    };
    const QString stop = QStringLiteral("stop"), clear = QStringLiteral("clear");
    // Lists the commands expected before the final state request.
    const Fall faelle[] = {
        {true, 1, true, kZyklisch, mehrfachFrage, QStringLiteral("KOVRALOG"), {stop}},
        {true, 7, true, kZyklisch, {}, {}, {}},
        {true, 7, true, kManuell, LadeText(721), QStringLiteral("Address 1: ") + LadeText(319), {clear}},
        {true,
         7,
         true,
         kDeaktivieren,
         LadeText(731),
         QStringLiteral("Address 1: ") + LadeText(454),
         {clear, QStringLiteral("deactivate")}},
        {false, 7, true, kManuell, LadeText(721), QStringLiteral("Address 1: ") + LadeText(319), {clear}},
        {false, 1, false, kManuell, {}, {}, {}}, // recording in manual mode: nothing asked
        {false, 0, true, kZyklisch, {}, {}, {}},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& w = Instrument(1, f.zustand);
        w.mehrfach = f.mehrfach;
        w.zyklisch = f.zyklisch;
        w.hatDaten = true;
        bus.Setze(1, F_ParameterSchreiben, 0);
        bus.Setze(1, F_ZyklusSchreiben, 0);
        bus.Setze(1, F_LoggerBefehl, 0);

        // The multi-recording question takes Yes; the others take OK.
        if (!f.frage.isEmpty())
            d.dialoge.antworten = {f.frage == mehrfachFrage ? Antwort::Ja : Antwort::Ok};

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        Element<QRadioButton>(dialog, QStringLiteral("opt_Logger%1").arg(f.option))->click();
        // Clearing after the option click keeps only the commands sent by OK.
        w.befehle.clear();
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        const QString fall = QStringLiteral("%1 %2 %3").arg(f.mehrfach).arg(f.zustand).arg(f.option);
        QStringList erwartet = f.befehle;
        erwartet << QStringLiteral("state");
        EXPECT_EQ(w.befehle, erwartet) << fall.toStdString();
        if (f.frage.isEmpty()) {
            EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << fall.toStdString();
        } else {
            ASSERT_EQ(d.dialoge.boxen.size(), 1) << fall.toStdString();
            EXPECT_EQ(d.dialoge.boxen[0].text, f.frage) << fall.toStdString();
            EXPECT_EQ(d.dialoge.boxen[0].titel, f.titel) << fall.toStdString();
        }
        EXPECT_TRUE(dialog.Beendet()) << fall.toStdString();
    }
}

// When the interval write returns R_WertAngepasst, the adjusted value, here 120, is reported after
// the error text. R_ParameterUngueltig reports only its text, and success reports nothing; the
// logger is started in all three cases.
TEST_F(Loggerdialoge, StartReportsTheIntervalTheInstrumentAdjusted)
{
    struct Fall {
        int16_t rc;
        int32_t r;
        QString text;
    };
    const Fall faelle[] = {
        {R_WertAngepasst, 120, FehlerText(R_WertAngepasst) + QStringLiteral(": ") + IntervallText(120)},
        {R_ParameterUngueltig, 0, FehlerText(R_ParameterUngueltig)},
        {0, 90, {}},
    };
    for (const Fall& f : faelle) {
        Register().Leeren();
        fenster.clear();
        d.dialoge.boxen.clear();
        auto& w = Instrument(1, 0);
        w.zykluszeit = 90;
        bus.Setze(1, F_ParameterSchreiben, 0);
        bus.Setze(1, F_ZyklusSchreiben, f.rc, f.r);
        bus.Setze(1, F_LoggerBefehl, 0);
        bus.verlauf.clear();

        frm_QDXLoggerStarten dialog;
        dialog.Laden();
        // "1 min 30 sec" parses to 90, which is sent as the write value regardless of the scripted
        // reply.
        Element<QLineEdit>(dialog, QStringLiteral("txb_Zykluszeit"))->setText(QStringLiteral("1 min 30 sec"));
        dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

        EXPECT_EQ(Anfragen(F_ZyklusSchreiben), (std::vector<Anfrage>{{1, 90, 0}}));
        if (f.text.isEmpty()) {
            EXPECT_TRUE(d.dialoge.boxen.isEmpty());
        } else {
            ASSERT_EQ(d.dialoge.boxen.size(), 1) << f.rc;
            EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Information);
            EXPECT_EQ(d.dialoge.boxen[0].titel, QStringLiteral("Address 1: ") + LadeText(26));
            EXPECT_EQ(d.dialoge.boxen[0].text, f.text);
        }
        EXPECT_EQ(Anfragen(F_LoggerBefehl).size(), 1u) << "started in any case";
    }
}

// On start, a silent instrument is left out without a box and its checkbox is cleared. An
// instrument whose reading is invalid still takes part. A deactivated one is activated first; its
// state request clears the flag, and it then continues like the others.
TEST_F(Loggerdialoge, StartLeavesOutInstrumentsThatDoNotAnswerAndActivatesDeactivatedOnes)
{
    auto& stumm = Instrument(1, 7);
    auto& ungueltig = Instrument(2, 0);
    auto& aus = Instrument(3, 0);
    aus.deaktiviert = true;
    // Clearing deaktiviert on the state command makes the window report activated after its first
    // state request.
    aus.beiBefehl = [&aus](const QString& b) {
        if (b == QStringLiteral("state"))
            aus.deaktiviert = false;
    };
    bus.schweigen[1] = true;
    // Rescripts only the reading reply for address 2; its logger state reply stays as set by
    // Instrument.
    bus.Setze(2, F_Messwert, R_WertUngueltig); // no valid reading now: still there
    for (const int a : {2, 3}) {
        bus.Setze(a, F_ParameterSchreiben, 0);
        bus.Setze(a, F_LoggerBefehl, 0);
    }

    frm_QDXLoggerStarten dialog;
    dialog.Laden();
    Element<QRadioButton>(dialog, QStringLiteral("opt_Logger0"))->click();
    dialog.findChild<QPushButton*>(QStringLiteral("btn_Ok"))->click();

    EXPECT_TRUE(d.dialoge.boxen.isEmpty()) << "left out silently";
    EXPECT_TRUE(stumm.befehle.isEmpty());
    EXPECT_FALSE(Element<QCheckBox>(dialog, QStringLiteral("chk_QDX1"))->isChecked());
    EXPECT_EQ(ungueltig.befehle, QStringList{QStringLiteral("state")});
    EXPECT_EQ(aus.befehle, (QStringList{QStringLiteral("state"), QStringLiteral("state")}));
    // Address 3's activation write, {3, 1, 50}, comes before the mode writes of both instruments,
    // which follow in list order.
    EXPECT_EQ(Anfragen(F_ParameterSchreiben), (std::vector<Anfrage>{{3, 1, 50}, {2, 0, 51}, {3, 0, 51}}));
    EXPECT_TRUE(Anfragen(F_LoggerBefehl).empty()) << "a manual logger is not started";
    EXPECT_TRUE(dialog.Beendet());
}
