/*
 * Tests the alarm logic (Alarme) and its page of widgets (AlarmSeite) against a simulated
 * instrument built from JSON, reached through a scripted bus that records every request. Geraet
 * builds the simulation, routes each scripted request into it, loads the instrument and then
 * clears the dialogs and the request history, so each case starts from a freshly loaded
 * instrument. The tests then read panel state, widgets found by object name, the writes the
 * program sent (Schreibvorgaenge), the message boxes and the limits the simulation really holds
 * (Grenze). A last group opens the instrument window on the demo bus and checks its alarm and
 * calibration tabs.
 */
#include "common/Fehlertext.h"
#include "instrument/Alarme.h"
#include "instrument/AlarmSeite.h"

#include "state/Fensterregister.h"
#include "app/MDI.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "instrument/frm_QDX.h"
#include "sim/SimTransport.h"
#include "support/SkriptGeraet.h"
#include "support/Demobus.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cmath>
#include <memory>

using namespace kovra;
using namespace kovra::quorlink;

namespace {

// Panel titles below show this address plus the channel's zero-based index: " 11: " for channel 1,
// " 12: " for channel 2.
constexpr int kBasis = 11;

// The instrument answers as a simulated one does; the script records what
// was asked.
class AlarmTest : public test::SkriptGeraetTest {
protected:
    AlarmTest() : SkriptGeraetTest(kBasis) {}

    // One instrument at kBasis with the given channel list (JSON).
    void Geraet(const QString& kanaele, int firmware = 34, int kennung = 209)
    {
        // The placeholders are filled in order and the channel list goes in last, so a percent
        // sign inside the channel JSON is never taken for a placeholder by a later arg.
        const QString json = QStringLiteral(R"({"devices": [{"address": %1, "id": "0x33700001", "firmware": %2,
            "deviceCode": %3, "channels": [%4]}]})")
                                 .arg(kBasis)
                                 .arg(firmware)
                                 .arg(kennung)
                                 .arg(kanaele);
        // Each call replaces the simulation, so loops that call Geraet once per case get a fresh
        // instrument with fresh limits every time.
        sim = sim::SimTransport::AusJson(json.toUtf8());
        // An ASSERT inside this helper leaves only the helper, so bad JSON prints the simulation's
        // error but the calling test keeps running.
        ASSERT_TRUE(sim->Fehler().isEmpty()) << sim->Fehler().toStdString();
        // Every request the program sends is answered by the simulation: a nonzero transport code
        // comes back as the answer's code with no values; otherwise the answer's code, r and
        // numeric values are passed on, and byte values are not.
        bus->rechnen = [this](const rahmen::Anfrage& a) -> std::optional<test::SkriptTransport::Antwort> {
            rahmen::Antwort an;
            const int16_t rc = sim->Austausch(a, an);
            if (rc != 0)
                return test::SkriptTransport::Antwort{rc, 0, {}};
            return test::SkriptTransport::Antwort{an.rueckgabe, int32_t(an.r), an.werte.zahlen};
        };
        // Loading talks over the bus, so it must come after rechnen is set; the clears that follow
        // leave only what happens after the load for the test to see.
        ASSERT_TRUE(geraet.Laden());
        d.dialoge.boxen.clear();
        bus->verlauf.clear();
    }

    // A pH channel 0..14 with two decimals and the given alarm (JSON).
    static QString PhKanal(const QString& alarm)
    {
        // The alarm JSON is inserted verbatim; the range 0..14 is what an upper limit of 20 is
        // clamped to when the channel gives no limit range of its own.
        return QStringLiteral(R"({"kind": 1, "unit": 1, "decimals": 2, "min": 0, "max": 14, "alarm": %1})").arg(alarm);
    }

    // Writes since the last clear: function and the value sent.
    std::vector<std::pair<int, double>> Schreibvorgaenge() const
    {
        // Only alarm-related writes are kept, so reads and other traffic never show up in the
        // expected lists.
        std::vector<std::pair<int, double>> s;
        for (const auto& a : bus->verlauf) {
            // Limit writes carry their number in the first value (0.0 when none is sent); delay
            // and parameter writes carry theirs in r, read back as a signed 32-bit number.
            if (a.funktion == F_AlarmMinSchreiben || a.funktion == F_AlarmMaxSchreiben)
                s.emplace_back(a.funktion, a.werte.zahlen.empty() ? 0.0 : a.werte.zahlen[0]);
            else if (a.funktion == F_AlarmVerzoegerungSchreiben || a.funktion == F_ParameterSchreiben)
                s.emplace_back(a.funktion, double(int32_t(a.r)));
        }
        return s;
    }

    QStringList Boxtexte() const
    {
        // Texts of the message boxes shown since the last Geraet, in the order they appeared.
        QStringList t;
        for (const auto& b : d.dialoge.boxen)
            t << b.text;
        return t;
    }

    // Takes the decimal separator as the second character of 0.5 formatted with two decimals, so
    // "6.50" becomes "6,50" where the locale uses a comma and expected texts match what the page
    // shows.
    static QString Dezimal(QString text) { return text.replace(QLatin1Char('.'), FormatDezimal(0.5, 2).at(1)); }

    // The limit the simulated instrument holds, asked past the program.
    double Grenze(int16_t funktion) const
    {
        // Asks the simulation directly rather than through the bus, so the request history the
        // tests compare stays untouched.
        rahmen::Anfrage a;
        a.adresse = kBasis;
        a.funktion = funktion;
        rahmen::Antwort an;
        EXPECT_EQ(sim->Austausch(a, an), 0);
        EXPECT_EQ(an.rueckgabe, 0);
        // NaN when no value comes back, so any comparison with an expected number fails.
        return an.werte.zahlen.empty() ? std::nan("") : an.werte.zahlen[0];
    }

    // A channel with one decimal whose instrument holds finer limits.
    static QString FeinerKanal()
    {
        // Four-decimal limits on a one-decimal channel: the page shows 2.0 and 10.0 while the
        // instrument holds 2.0004 and 9.9999, which separates the shown text from the held value.
        return QStringLiteral(R"({"kind": 1, "unit": 1, "decimals": 1, "min": 0, "max": 14,
            "alarm": {"on": true, "min": 2.0004, "max": 9.9999, "delay": 7}})");
    }

    // Owned by the fixture and replaced by each call of Geraet; the bus callback reaches it
    // through this.
    std::unique_ptr<sim::SimTransport> sim;
};

TEST_F(AlarmTest, WhatAPanelShowsFollowsWhatTheChannelOffers)
{
    // Each case names an alarm JSON and which items its panel must show.
    struct Fall {
        const char* name;
        QString alarm;
        bool schalter, an, min, max, verzoegerung, hupe;
    };
    const Fall faelle[] = {
        {"alarm off: only its switch",
         QStringLiteral(R"({"on": false, "min": 6.5, "max": 8.5, "delay": 2, "horn": true})"), true, false, false,
         false, false, false},
        {"alarm on: everything", QStringLiteral(R"({"on": true, "min": 6.5, "max": 8.5, "delay": 2, "horn": true})"),
         true, true, true, true, true, true},
        {"no switch: limits as if on", QStringLiteral(R"({"min": 6.5, "max": 8.5})"), false, false, true, true, false,
         false},
        {"lower limit only", QStringLiteral(R"({"min": 6.5})"), false, false, true, false, false, false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Geraet(PhKanal(f.alarm));
        Alarme alarme(geraet);
        alarme.AlarmSeiteAufbauen();
        ASSERT_EQ(alarme.AlarmPanelzahl(), 1);
        const Alarme::Panel& p = alarme.PanelAnzeige(1);
        EXPECT_TRUE(p.gezeigt);
        EXPECT_EQ(p.schalterSichtbar, f.schalter);
        EXPECT_EQ(p.schalterAn, f.an);
        EXPECT_EQ(p.minSichtbar, f.min);
        EXPECT_EQ(p.maxSichtbar, f.max);
        EXPECT_EQ(p.verzoegerungSichtbar, f.verzoegerung);
        EXPECT_EQ(p.hupeSichtbar, f.hupe);
        if (f.min) {
            EXPECT_EQ(p.minText, Dezimal(QStringLiteral("6.50")));
        }
        // Title is text 915, the channel's address and its measurement kind.
        EXPECT_EQ(p.titel, LadeText(915) + QStringLiteral(" 11: ") + geraet.KanalMessart[0]);
        EXPECT_TRUE(d.dialoge.boxen.isEmpty());
        // Bools add as 0 or 1: the "alarm on" case shows five items and so expects five writes,
        // the "lower limit only" case one.
        EXPECT_TRUE(Schreibvorgaenge().size() == std::size_t(f.schalter + f.min + f.max + f.verzoegerung + f.hupe))
            << "each item read is probed once by writing it back";
    }
}

TEST_F(AlarmTest, SwitchingTheAlarmOnShowsLimitsDelayAndHorn)
{
    // The alarm starts off, so only the switch may be visible until it is clicked.
    Geraet(PhKanal(QStringLiteral(R"({"on": false, "min": 6.5, "max": 8.5, "delay": 2, "horn": true})")));
    AlarmSeite seite(geraet);
    seite.Aufbauen();
    auto* an = seite.findChild<QCheckBox*>(QStringLiteral("chk_AlarmAn(1)"));
    auto* min = seite.findChild<QLineEdit*>(QStringLiteral("txb_MinAlarm(1)"));
    auto* verz = seite.findChild<QLineEdit*>(QStringLiteral("txb_AlarmDelay(1)"));
    auto* hupe = seite.findChild<QCheckBox*>(QStringLiteral("chk_AlarmHupe(1)"));
    ASSERT_TRUE(an && min && verz && hupe);
    EXPECT_FALSE(an->isHidden());
    EXPECT_FALSE(an->isChecked());
    EXPECT_TRUE(min->isHidden());
    EXPECT_TRUE(verz->isHidden());
    EXPECT_TRUE(hupe->isHidden());

    // Cleared so that only the writes caused by the click are counted.
    bus->verlauf.clear();
    an->click();
    EXPECT_TRUE(an->isChecked());
    EXPECT_FALSE(min->isHidden());
    EXPECT_EQ(min->text(), Dezimal(QStringLiteral("6.50")));
    EXPECT_EQ(verz->text(), QStringLiteral("2"));
    EXPECT_FALSE(hupe->isHidden());
    EXPECT_TRUE(hupe->isChecked());
    ASSERT_FALSE(Schreibvorgaenge().empty());
    // Switching on writes the parameter with value 1 before anything else.
    EXPECT_EQ(Schreibvorgaenge().front(), std::pair(int(F_ParameterSchreiben), 1.0));
}

TEST_F(AlarmTest, ChannelsWithoutAlarmsGetNoPanel)
{
    // A channel whose JSON has no alarm gets no panel, so panel 1 belongs to channel 2 and its
    // title shows address 12.
    const QString ohne = QStringLiteral(R"({"kind": 10, "unit": 14, "decimals": 1, "min": -5, "max": 105})");
    Geraet(ohne + QLatin1Char(',') + PhKanal(QStringLiteral(R"({"min": 6.5, "max": 8.5})")));
    Alarme alarme(geraet);
    alarme.AlarmSeiteAufbauen();
    ASSERT_EQ(alarme.AlarmPanelzahl(), 1);
    EXPECT_EQ(alarme.PanelAnzeige(1).kanal, 2);
    EXPECT_EQ(alarme.PanelAnzeige(1).titel, LadeText(915) + QStringLiteral(" 12: ") + geraet.KanalMessart[1]);

    // The build looks for the lower limit and the switch only.
    Geraet(ohne + QLatin1Char(',') + PhKanal(QStringLiteral(R"({"max": 8.5, "delay": 3})")));
    alarme.AlarmSeiteAufbauen();
    EXPECT_EQ(alarme.AlarmPanelzahl(), 0);
    // With no panel the page shows texts 732 and 733 on two lines as its hint.
    EXPECT_EQ(alarme.Hinweis(), LadeText(732) + QLatin1Char('\n') + LadeText(733));

    // With base address 0 no panel is built and no hint is shown either.
    geraet.Basisadresse = 0; // a file window
    alarme.AlarmSeiteAufbauen();
    EXPECT_EQ(alarme.AlarmPanelzahl(), 0);
    EXPECT_TRUE(alarme.Hinweis().isEmpty());
}

TEST_F(AlarmTest, OldFirmwareOfDevice209IsNotAsked)
{
    struct Fall {
        int firmware, kennung;
        bool panel;
    };
    // Device 209 below firmware 32 is left out (31 and 15), while 209 at 32 and device 208 at 31
    // are still asked.
    const Fall faelle[] = {{31, 209, false}, {15, 209, false}, {32, 209, true}, {31, 208, true}};
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.kennung << " V" << f.firmware);
        Geraet(PhKanal(QStringLiteral(R"({"on": true, "min": 6.5, "max": 8.5})")), f.firmware, f.kennung);
        Alarme alarme(geraet);
        alarme.AlarmSeiteAufbauen();
        const bool gezeigt = alarme.AlarmPanelzahl() == 1 && alarme.PanelAnzeige(1).gezeigt;
        EXPECT_EQ(gezeigt, f.panel);
        // The hint appears exactly for the instruments left out, and those get no probe writes at
        // all.
        EXPECT_EQ(alarme.Hinweis() == LadeText(732) + QLatin1Char('\n') + LadeText(733), !f.panel);
        EXPECT_EQ(Schreibvorgaenge().empty(), !f.panel) << "no probes for the excluded instruments";
    }
}

TEST_F(AlarmTest, ARefusedLimitIsDisabledAndWritesNothing)
{
    // "fixed" makes the simulation refuse writes to the lower limit, which the page shows as a
    // disabled but visible box.
    Geraet(PhKanal(QStringLiteral(R"({"min": 2.0, "max": 12.0, "fixed": ["min"]})")));
    AlarmSeite seite(geraet);
    seite.Aufbauen();
    auto* min = seite.findChild<QLineEdit*>(QStringLiteral("txb_MinAlarm(1)"));
    auto* max = seite.findChild<QLineEdit*>(QStringLiteral("txb_MaxAlarm(1)"));
    ASSERT_TRUE(min && max);
    EXPECT_FALSE(min->isHidden());
    EXPECT_FALSE(min->isEnabled());
    EXPECT_TRUE(max->isEnabled());

    // The upper limit can still change; the lower one is never written.
    bus->verlauf.clear();
    max->setText(Dezimal(QStringLiteral("10.5")));
    QFocusEvent weg(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(max, &weg);
    EXPECT_EQ(Schreibvorgaenge(), (std::vector<std::pair<int, double>>{{F_AlarmMaxSchreiben, 10.5}}));
    bus->verlauf.clear();
    // Given "1" for the lower limit, the logic still writes only the upper one, and the simulation
    // keeps its lower limit of 2.0.
    EXPECT_TRUE(seite.Logik().AlarmGrenzenSchreiben(1, QStringLiteral("1"), QStringLiteral("10")));
    EXPECT_EQ(Schreibvorgaenge(), (std::vector<std::pair<int, double>>{{F_AlarmMaxSchreiben, 10}}));
    EXPECT_EQ(Grenze(F_AlarmMin), 2.0);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

TEST_F(AlarmTest, TheProbeWritesBackExactlyWhatWasRead)
{
    Geraet(FeinerKanal());
    Alarme alarme(geraet);
    alarme.AlarmSeiteAufbauen();
    ASSERT_EQ(alarme.AlarmPanelzahl(), 1);
    const Alarme::Panel& p = alarme.PanelAnzeige(1);
    // The probe writes each item back in this order, with the unrounded values read, not the
    // one-decimal text shown.
    EXPECT_EQ(Schreibvorgaenge(), (std::vector<std::pair<int, double>>{{F_ParameterSchreiben, 1},
                                                                       {F_AlarmMinSchreiben, 2.0004},
                                                                       {F_AlarmMaxSchreiben, 9.9999},
                                                                       {F_AlarmVerzoegerungSchreiben, 7}}));
    // The instrument took its own values back unchanged, so the boxes stay open.
    EXPECT_TRUE(p.minAktiv);
    EXPECT_TRUE(p.maxAktiv);
    // 9.9999 shown with one decimal becomes 10.0.
    EXPECT_EQ(p.maxText, Dezimal(QStringLiteral("10.0")));
    EXPECT_EQ(Grenze(F_AlarmMin), 2.0004);
    EXPECT_EQ(Grenze(F_AlarmMax), 9.9999);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

TEST_F(AlarmTest, AChangeWritesExactlyWhatWasTypedToThatLimitAlone)
{
    struct Fall {
        const char* name;
        const char* min;
        const char* max;
        std::vector<std::pair<int, double>> erwartet;
        double minDanach, maxDanach;
    };
    // Numbers equal to the shown ones, however typed ("2" against "2.0"), write nothing; when both
    // move, the order keeps the lower limit below the upper: raising both to 11.5/13.5 writes the
    // upper first, as a lower of 11.5 would otherwise pass the held 9.9999.
    const Fall faelle[] = {
        {"nothing changed", "2.0", "10.0", {}, 2.0004, 9.9999},
        {"the shown numbers typed otherwise", "2", "10.00", {}, 2.0004, 9.9999},
        {"upper only", "2.0", "12.5", {{F_AlarmMaxSchreiben, 12.5}}, 2.0004, 12.5},
        {"lower only", "1.5", "10.0", {{F_AlarmMinSchreiben, 1.5}}, 1.5, 9.9999},
        {"both up: the upper first",
         "11.5",
         "13.5",
         {{F_AlarmMaxSchreiben, 13.5}, {F_AlarmMinSchreiben, 11.5}},
         11.5,
         13.5},
        {"both below the lower: the lower first",
         "0.5",
         "1.5",
         {{F_AlarmMinSchreiben, 0.5}, {F_AlarmMaxSchreiben, 1.5}},
         0.5,
         1.5},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Geraet(FeinerKanal());
        AlarmSeite seite(geraet);
        seite.Aufbauen();
        auto* min = seite.findChild<QLineEdit*>(QStringLiteral("txb_MinAlarm(1)"));
        auto* max = seite.findChild<QLineEdit*>(QStringLiteral("txb_MaxAlarm(1)"));
        ASSERT_TRUE(min && max);
        bus->verlauf.clear();
        min->setText(Dezimal(QString::fromLatin1(f.min)));
        max->setText(Dezimal(QString::fromLatin1(f.max)));
        QFocusEvent weg(QEvent::FocusOut, Qt::TabFocusReason);
        // Leaving only the upper box sends what both boxes hold.
        QCoreApplication::sendEvent(max, &weg);
        EXPECT_EQ(Schreibvorgaenge(), f.erwartet);
        EXPECT_EQ(Grenze(F_AlarmMin), f.minDanach);
        EXPECT_EQ(Grenze(F_AlarmMax), f.maxDanach);
        EXPECT_TRUE(d.dialoge.boxen.isEmpty());

        // Neither leaving again nor Enter writes anything more.
        bus->verlauf.clear();
        // After a write the typed texts count as the instrument's values, so leaving the lower box
        // and pressing Enter send nothing.
        QCoreApplication::sendEvent(min, &weg);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(max, &enter);
        EXPECT_TRUE(Schreibvorgaenge().empty());
    }
}

TEST_F(AlarmTest, AClampedLimitIsShownWithItsMessage)
{
    struct Fall {
        const char* name;
        QString min, max;
        QString minText, maxText;
        QStringList boxen;
        Alarme::Feld fokus;
        bool ergebnis;
    };
    // With a limit range of 1..12, 20 becomes 12.00 with text 735 and focus on the upper box, -3
    // becomes 1.00 with text 736 and focus on the lower; "x" gives text 737, returns false and
    // writes nothing. The other box keeps its typed text.
    const Fall faelle[] = {
        {"upper above the range",
         QStringLiteral("5"),
         QStringLiteral("20"),
         QStringLiteral("5"),
         Dezimal(QStringLiteral("12.00")),
         {LadeText(735)},
         Alarme::Feld::Max,
         true},
        {"lower below the range",
         QStringLiteral("-3"),
         QStringLiteral("9"),
         Dezimal(QStringLiteral("1.00")),
         QStringLiteral("9"),
         {LadeText(736)},
         Alarme::Feld::Min,
         true},
        {"not a number",
         QStringLiteral("x"),
         QStringLiteral("9"),
         QStringLiteral("x"),
         QStringLiteral("9"),
         {LadeText(737)},
         Alarme::Feld::Keins,
         false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        Geraet(PhKanal(QStringLiteral(R"({"on": true, "min": 6.5, "max": 8.5, "limitRange": [1, 12]})")));
        Alarme alarme(geraet);
        alarme.AlarmSeiteAufbauen();
        bus->verlauf.clear();
        EXPECT_EQ(alarme.AlarmGrenzenSchreiben(1, f.min, f.max), f.ergebnis);
        EXPECT_EQ(Boxtexte(), f.boxen);
        EXPECT_EQ(alarme.PanelAnzeige(1).minText, f.minText);
        EXPECT_EQ(alarme.PanelAnzeige(1).maxText, f.maxText);
        EXPECT_EQ(alarme.Fokus(), f.fokus);
        EXPECT_EQ(Schreibvorgaenge().empty(), !f.ergebnis);
        // What the instrument took counts as written: the same texts again send nothing.
        bus->verlauf.clear();
        if (f.ergebnis) {
            // Feeding back the shown texts after a clamp must write nothing, since they already
            // match what the instrument took.
            EXPECT_TRUE(
                alarme.AlarmGrenzenSchreiben(1, alarme.PanelAnzeige(1).minText, alarme.PanelAnzeige(1).maxText));
            EXPECT_TRUE(Schreibvorgaenge().empty());
        }
    }
}

TEST_F(AlarmTest, ClampedUpperLimitInTheWindow)
{
    // No limit range here, so the channel's own range 0..14 clamps 20 to 14.00.
    Geraet(PhKanal(QStringLiteral(R"({"on": true, "min": 6.5, "max": 8.5})")));
    AlarmSeite seite(geraet);
    seite.Aufbauen();
    auto* max = seite.findChild<QLineEdit*>(QStringLiteral("txb_MaxAlarm(1)"));
    ASSERT_TRUE(max);
    // Set without Dezimal: "20" has no separator, so it reads the same in any locale.
    max->setText(QStringLiteral("20"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QCoreApplication::sendEvent(max, &enter);
    EXPECT_EQ(max->text(), Dezimal(QStringLiteral("14.00")));
    EXPECT_EQ(Boxtexte(), QStringList{LadeText(735)});
}

TEST_F(AlarmTest, DelayTexts)
{
    struct Fall {
        QString eingabe;
        std::vector<std::pair<int, double>> schreiben;
        QStringList boxen;
        QString danach;
    };
    const Fall faelle[] = {
        {QStringLiteral("abc"),
         {},
         {QStringLiteral("Alarmverzoegerung ist keine gültige Zahl!")},
         QStringLiteral("abc")},
        {QStringLiteral("5"), {{F_AlarmVerzoegerungSchreiben, 5}}, {}, QStringLiteral("5")},
        {QStringLiteral("100"),
         {{F_AlarmVerzoegerungSchreiben, 100}},
         {QStringLiteral("Alarmverzögerung wurde vom Gerät verändert")},
         QStringLiteral("60")},
        // The instrument's own value is not written again; any other is.
        {QStringLiteral("2"), {}, {}, QStringLiteral("2")},
        {QStringLiteral("0"), {{F_AlarmVerzoegerungSchreiben, 0}}, {}, QStringLiteral("0")},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.eingabe.toStdString());
        // A delay range of 0..60 with the instrument holding 2: "100" is written and comes back as
        // 60 with a message, "2" equals the held value and is not written, "0" is written.
        Geraet(PhKanal(QStringLiteral(R"({"on": true, "delay": 2, "delayRange": [0, 60]})")));
        AlarmSeite seite(geraet);
        seite.Aufbauen();
        auto* verz = seite.findChild<QLineEdit*>(QStringLiteral("txb_AlarmDelay(1)"));
        ASSERT_TRUE(verz);
        bus->verlauf.clear();
        verz->setText(f.eingabe);
        QFocusEvent weg(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(verz, &weg);
        EXPECT_EQ(Schreibvorgaenge(), f.schreiben);
        EXPECT_EQ(Boxtexte(), f.boxen);
        EXPECT_EQ(verz->text(), f.danach);
    }
}

TEST_F(AlarmTest, ARefusedHornShowsTheInstrumentsStateAgain)
{
    // The horn is fixed in the simulation, so the probe fails but the box is still shown.
    Geraet(PhKanal(QStringLiteral(R"({"on": true, "horn": false, "fixed": ["horn"]})")));
    AlarmSeite seite(geraet);
    seite.Aufbauen();
    auto* hupe = seite.findChild<QCheckBox*>(QStringLiteral("chk_AlarmHupe(1)"));
    ASSERT_TRUE(hupe);
    EXPECT_FALSE(hupe->isHidden()) << "shown although the probe failed";
    // The refused click returns the box to the instrument's state and shows the error text for an
    // invalid parameter as a warning.
    hupe->click();
    EXPECT_FALSE(hupe->isChecked());
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].text, FehlerText(R_ParameterUngueltig));
}

TEST_F(AlarmTest, PanelsFollowEachOtherAt1800Twips)
{
    Geraet(PhKanal(QStringLiteral(R"({"min": 6.5, "max": 8.5})")) + QLatin1Char(',')
           + PhKanal(QStringLiteral(R"({"min": 6.5, "max": 8.5})")));
    AlarmSeite seite(geraet);
    seite.Aufbauen();
    auto* p1 = seite.findChild<QWidget*>(QStringLiteral("pic_Alarm(1)"));
    auto* p2 = seite.findChild<QWidget*>(QStringLiteral("pic_Alarm(2)"));
    ASSERT_TRUE(p1 && p2);
    // Panels are 1800 twips apart, converted to pixels at the page's vertical DPI and rounded.
    EXPECT_EQ(p2->y() - p1->y(), qRound(TwipsZuPixel(1800, seite.logicalDpiY())));
    EXPECT_EQ(seite.findChild<QLabel*>(QStringLiteral("lbl_AlarmKanal(2)"))->text(),
              LadeText(915) + QStringLiteral(" 12: ") + geraet.KanalMessart[1]);

    // Selecting the tab again builds the page anew.
    seite.Aufbauen();
    // Exactly one widget of that name after a rebuild, so the old panels are replaced and not
    // stacked.
    EXPECT_EQ(seite.findChildren<QWidget*>(QStringLiteral("pic_Alarm(2)")).size(), 1);
}

} // namespace

// The instrument window on the demo bus: selecting the alarm tab builds the
// pH meter's panels; its calibration tab loads the history.
namespace {

using Instrumentfenster = test::DemobusTestfall;

TEST_F(Instrumentfenster, AlarmAndCalibrationTabsOfThePhMeter)
{
    // Opens the window for address 1 on the demo bus; the returned index selects it in the window
    // register.
    auto* fenster = dynamic_cast<frm_QDX*>(
        Register().QDXFenster[mdi->QDXFensterOeffnen(QStringLiteral("Address 1"), 1)]);
    ASSERT_TRUE(fenster);
    auto* reiter = fenster->findChild<QTabWidget*>(QStringLiteral("Register"));
    ASSERT_TRUE(reiter);
    // Tab 4 is the alarm tab; selecting it builds the panels.
    reiter->setCurrentIndex(4);
    // pH: switch, limits, delay and horn; mV: nothing; °C: limits, the lower one fixed.
    auto* an = fenster->findChild<QCheckBox*>(QStringLiteral("chk_AlarmAn(1)"));
    auto* min2 = fenster->findChild<QLineEdit*>(QStringLiteral("txb_MinAlarm(2)"));
    auto* titel2 = fenster->findChild<QLabel*>(QStringLiteral("lbl_AlarmKanal(2)"));
    ASSERT_TRUE(an && min2 && titel2);
    EXPECT_TRUE(an->isChecked());
    EXPECT_FALSE(min2->isEnabled());
    // The mV channel gets no panel, so panel 2 is the third channel and its title shows address 1
    // plus 2, that is 3.
    EXPECT_TRUE(titel2->text().startsWith(LadeText(915) + QStringLiteral(" 3: ")));
    // Two of the three channels have alarms, so no third panel exists.
    EXPECT_TRUE(fenster->findChildren<QWidget*>(QStringLiteral("pic_Alarm(3)")).isEmpty());

    ASSERT_TRUE(reiter->isTabVisible(5));
    auto* laden = fenster->findChild<QPushButton*>(QStringLiteral("btn_KalData_laden"));
    auto* raster = fenster->findChild<QTableWidget*>(QStringLiteral("grd_KalData"));
    ASSERT_TRUE(laden && raster);
    EXPECT_EQ(raster->columnCount(), 6);
    // Loading fills three rows of history without any message box.
    laden->click();
    EXPECT_EQ(raster->rowCount(), 3);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
}

} // namespace
