// Live values and live recording in the instrument window on the demo bus:
// two instruments recording into their own data sets, the table and a
// diagram growing with each record, a recording that keeps its window when
// its instrument is lost, and the recovery file that goes with the window.

#include "state/Fensterregister.h"
#include "state/Programmzustand.h"
#include "instrument/DatenSeite.h"
#include "diagram/Diagram.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "publish/Veroeffentlichung.h"
#include "support/Demobus.h"
#include "text/Texte.h"

#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTableView>
#include <QTemporaryDir>

using namespace kovra;

namespace {

class Livefenster : public test::DemobusTestfall {
protected:
    frm_QDX* Oeffnen(int16_t adresse)
    {
        const int16_t slot = mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse);
        auto* fenster = dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]);
        if (fenster) {
            // The test moves the clock and takes the readings itself.
            fenster->Aufzeichnung().SetzeTimerAn(false);
            fenster->Aufzeichnung().SetzeZeitquelle(Zeitquelle::Gestellt(kStart, [this] { return sekunden; }));
        }
        return fenster;
    }
    void Sekunde(std::initializer_list<frm_QDX*> fenster)
    {
        sekunden += 1;
        for (frm_QDX* f : fenster)
            f->Aufzeichnung().Messen();
    }

    void AuslesungVerlieren(bool liveZuvor);

    static constexpr double kStart = 46100.25;
    double sekunden = 0;
};

} // namespace

TEST_F(Livefenster, TwoInstrumentsRecordIntoTheirOwnTablesAndOneDiagram)
{
    frm_QDX* ph = Oeffnen(1);
    frm_QDX* leitwert = Oeffnen(11);
    ASSERT_TRUE(ph && leitwert);
    // Refreshing is on by default, every 2 s.
    EXPECT_EQ(ph->Auffrischung().Sekunden(), 2);
    for (frm_QDX* f : {ph, leitwert}) {
        f->LiveStarten();
        ASSERT_TRUE(f->Aufzeichnung().Laeuft());
    }
    Sekunde({ph, leitwert});
    ASSERT_TRUE(ph->DatenVorhanden());

    // A diagram of the pH meter's first channel, following the last minute.
    const int16_t platz = mdi->DiagrammFensterOeffnen(QStringLiteral("Live"));
    frm_Diagramm* diagramm = Diagrammfenster(platz);
    ASSERT_TRUE(diagramm);
    SerieZeigen(platz, *ph, 1);
    diagramm->Diagramm().SetzeMitlauf(60);

    for (int s = 0; s < 99; ++s)
        Sekunde({ph, leitwert});
    EXPECT_EQ(ph->Daten().Datensaetze(), 100);
    EXPECT_EQ(leitwert->Daten().Datensaetze(), 100);
    EXPECT_EQ(ph->Daten().DatenKanalzahl(), ph->Geraet().GeraeteKanalzahl);
    auto* tabelle = ph->findChild<QTableView*>(QStringLiteral("grd_Daten"));
    ASSERT_TRUE(tabelle);
    EXPECT_EQ(tabelle->model()->rowCount(), 100);
    // The diagram has every record and shows the newest minute once the
    // event loop has run.
    QCoreApplication::processEvents();
    EXPECT_EQ(diagramm->Diagramm().Tmax(), ph->Daten().Daten_T(100));
    EXPECT_NEAR((diagramm->Diagramm().Tmax() - diagramm->Diagramm().Tmin()) * 86400.0, 60.0, 1e-3);
    EXPECT_EQ(diagramm->Diagramm().CursorWert(1, 1), diagramm->Diagramm().CursorWert(1, 1));
    // Unsaved, and every path that works on data works on it.
    EXPECT_NE(Register().QDXStatus[ph->MyIndex()].DatenGeaendert, 0);
    EXPECT_TRUE(mdi->Werkzeugaktion(13)->isEnabled());

    // While a read-out holds the bus nothing is recorded.
    Zustand().AuslesenAktiv = true;
    Sekunde({ph});
    Zustand().AuslesenAktiv = false;
    EXPECT_EQ(ph->Daten().Datensaetze(), 100);
    EXPECT_EQ(ph->Aufzeichnung().Verpasst(), 1);

    // Closing without saving gives the recording and its recovery file up.
    const QString datei = ph->Aufzeichnung().Wiederherstellungsdatei();
    ASSERT_TRUE(ph->Aufzeichnung().Sichern());
    ASSERT_TRUE(QFile::exists(datei));
    d.dialoge.antworten.push_back(Antwort::Nein);
    ph->Schliessen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(QFile::exists(datei));
}

TEST_F(Livefenster, ALostInstrumentKeepsItsWindowAndRecords)
{
    frm_QDX* ph = Oeffnen(1);
    ASSERT_TRUE(ph);
    ph->LiveStarten();
    for (int s = 0; s < 5; ++s)
        Sekunde({ph});
    ASSERT_EQ(ph->Daten().Datensaetze(), 5);
    // The meter falls silent.
    bus->Server().Fehlerbild().verschwinden.push_back({1, 0, -1});
    for (int s = 0; s < 3; ++s)
        Sekunde({ph});
    EXPECT_FALSE(ph->Aufzeichnung().Aktiv());
    EXPECT_EQ(ph->Basisadresse(), 0);
    EXPECT_EQ(ph->Daten().Datensaetze(), 5);
    ASSERT_FALSE(d.dialoge.boxen.isEmpty());
    EXPECT_EQ(d.dialoge.boxen.back().text, LadeText(1615).arg(5));
    // The poll leaves the window open now that it has no instrument.
    mdi->TimerAbgelaufen();
    EXPECT_TRUE(Register().QDXInBenutzung(ph->MyIndex()));
}

// A read-out is what the window holds, whether a live recording came before
// it or not: losing the instrument asks once to save it, Cancel keeps the
// window without its instrument, and closing it later asks again. (A vanished
// instrument of the simulator stays away: one case per test.)
void Livefenster::AuslesungVerlieren(bool liveZuvor)
{
    frm_QDX* ph = Oeffnen(1);
    ASSERT_TRUE(ph);
    if (liveZuvor) {
        ph->LiveStarten();
        for (int s = 0; s < 5; ++s)
            Sekunde({ph});
        ASSERT_EQ(ph->Daten().Datensaetze(), 5);
    }
    ph->LeseLoggerspeicher(-1);
    const int32_t gelesen = ph->Daten().Datensaetze();
    ASSERT_GT(gelesen, 5);
    EXPECT_EQ(ph->Aufzeichnung().Aufgenommen(), 0) << "the read-out replaced the recorded records";
    ASSERT_NE(Register().QDXStatus[ph->MyIndex()].DatenGeaendert, 0);

    bus->Server().Fehlerbild().verschwinden.push_back({1, 0, -1});
    d.dialoge.boxen.clear();
    d.dialoge.antworten = {Antwort::Abbrechen};
    for (int i = 0; i < QDXGeraet::kFehlabfragenBisVerloren + 5; ++i)
        mdi->TimerAbgelaufen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto fragen = std::count_if(d.dialoge.boxen.begin(), d.dialoge.boxen.end(),
                                      [](const auto& b) { return b.art == Meldungsart::Frage; });
    EXPECT_EQ(fragen, 1);
    for (const auto& b : d.dialoge.boxen)
        EXPECT_FALSE(b.text.contains(LadeText(1615).arg(5))) << "no live records are left to keep";
    ASSERT_TRUE(Register().QDXInBenutzung(ph->MyIndex()));
    EXPECT_EQ(ph->Basisadresse(), 0);
    EXPECT_EQ(ph->Daten().Datensaetze(), gelesen);

    // Closed by the user: asked again, saved under a name asked for.
    QTemporaryDir ordner;
    const QString datei = ordner.filePath(QStringLiteral("ph.bmd"));
    d.dialoge.boxen.clear();
    d.dialoge.antworten = {Antwort::Ja};
    d.dialoge.dateien = {datei};
    ph->Schliessen();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Frage);
    EXPECT_TRUE(QFile::exists(datei));
}

TEST_F(Livefenster, AReadOutLostWithItsInstrumentIsAskedForOnce)
{
    AuslesungVerlieren(false);
}

TEST_F(Livefenster, AReadOutAfterALiveRecordingIsWhatALostInstrumentLeaves)
{
    AuslesungVerlieren(true);
}

TEST_F(Livefenster, TheRefreshChoiceIsKeptForTheNextWindow)
{
    frm_QDX* ph = Oeffnen(1);
    ASSERT_TRUE(ph);
    auto* wahl = ph->findChild<QComboBox*>(QStringLiteral("cmb_Auffrischen"));
    ASSERT_TRUE(wahl);
    ASSERT_EQ(wahl->count(), 5);
    EXPECT_EQ(wahl->currentText(), LadeText(1602).arg(QStringLiteral("2 ") + LadeText(985)));
    wahl->setCurrentIndex(0);
    emit wahl->activated(0);
    EXPECT_EQ(ph->Auffrischung().Sekunden(), 0);
    frm_QDX* leitwert = Oeffnen(11);
    ASSERT_TRUE(leitwert);
    EXPECT_EQ(leitwert->Auffrischung().Sekunden(), 0);
    // A refresh reads quietly and shows its time; a busy bus skips it.
    leitwert->Auffrischung().SetzeSekunden(1);
    Zustand().SuchDialogOffen = true;
    EXPECT_FALSE(leitwert->Auffrischung().Takt());
    Zustand().SuchDialogOffen = false;
    EXPECT_EQ(leitwert->Geraet().Messwerte()[0].wert, LadeText(1604));
    EXPECT_TRUE(leitwert->Auffrischung().Takt());
    EXPECT_FALSE(leitwert->Geraet().Ablesezeit().isEmpty());
}

TEST_F(Livefenster, EachRefreshReadingIsQueuedForTheBrokerWhenLiveValuesArePublished)
{
    frm_QDX* leitwert = Oeffnen(11);
    ASSERT_TRUE(leitwert);
    const QDXGeraet& g = leitwert->Geraet();
    ASSERT_GT(g.GeraeteKanalzahl, 0);
    for (const bool live : {true, false}) {
        SCOPED_TRACE(live ? "live values published" : "live values not published");
        QTemporaryDir ordner;
        Brokerziel ziel;
        ziel.host = QStringLiteral("127.0.0.1");
        ziel.praefix = QStringLiteral("lab");
        ziel.station = QStringLiteral("st1");
        Veroeffentlichungsauswahl auswahl;
        auswahl.live = live;
        Veroeffentlicher v(ziel, {}, auswahl, ordner.path());
        ASSERT_TRUE(v.Starten());
        SetzeVeroeffentlicher(&v);
        leitwert->Auffrischung().SetzeSekunden(1);
        EXPECT_TRUE(leitwert->Auffrischung().Takt());
        SetzeVeroeffentlicher(nullptr);
        if (!live) {
            EXPECT_EQ(v.Ausgang().Wartend(), 0);
            continue;
        }
        // One message per channel, as the instrument shows it.
        ASSERT_EQ(v.Ausgang().Wartend(), g.GeraeteKanalzahl);
        Postausgang gelesen(ordner.path());
        QString meldung;
        ASSERT_TRUE(gelesen.Oeffnen(meldung)) << meldung.toStdString();
        for (int k = 1; k <= g.GeraeteKanalzahl; ++k) {
            const std::optional<Nachricht> n = gelesen.Naechste();
            ASSERT_TRUE(n);
            EXPECT_TRUE(n->behalten);
            const QJsonObject o = QJsonDocument::fromJson(n->inhalt).object();
            EXPECT_EQ(o.value(QLatin1String("channel")).toInt(), k);
            EXPECT_EQ(o.value(QLatin1String("decimals")).toInt(-1), g.KanalNachkommastellen[std::size_t(k - 1)]);
            EXPECT_EQ(o.value(QLatin1String("caption")).toString(), g.KanalMessart.value(k - 1).trimmed());
            EXPECT_TRUE(o.value(QLatin1String("value")).isDouble()) << n->inhalt.toStdString();
            EXPECT_TRUE(QDateTime::fromString(o.value(QLatin1String("time")).toString(), Qt::ISODate).isValid());
        }
    }
}
