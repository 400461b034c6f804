// View files: the workspace written to a .kaf file and rebuilt from it, on
// the demo bus and from data files, and what damaged views do.

#include "common/Dateiergebnis.h"
#include "diagram/Ansichtformat.h"
#include "state/Programmzustand.h"

#include "shell/Befehlsverteiler.h"
#include "state/Fensterregister.h"
#include "state/Programmzustand.h"
#include "app/MDI.h"
#include "shell/Menueleiste.h"
#include "app/Programm.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "app/Dateifenster.h"
#include "diagram/Diagram.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "sim/SimTransport.h"
#include "support/Demobus.h"
#include "text/Texte.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <cmath>

using namespace kovra;

namespace {

// Tests of saving the workspace to a view file and restoring it. Each test builds instruments on
// the demo bus, data files or hand-written view texts, calls AnsichtSchreiben or AnsichtOeffnen,
// then checks the windows, diagrams and message boxes that result. The fixture writes every file
// into one temporary folder. Zerlegen parses saved views on its own, so section and key order can
// be compared directly. d.dialoge both supplies scripted answers and records boxes, so looping
// tests clear it before each case. kStunde is one hour as a fraction of a day, the unit every time
// value here uses.
constexpr double kStunde = 1.0 / 24;

// The sections of an initialisation file and their keys in file order, read
// without the program's own reader.
using Abschnitte = std::vector<std::pair<QString, std::vector<std::pair<QString, QString>>>>;

// Splits the file on LF into Latin-1 lines. A trimmed line in brackets opens a new section, and a
// line with '=' after its first character becomes a key/value pair of the latest section. Blank
// lines, lines before any section and lines starting with '=' are dropped. Duplicate keys are kept
// in order, so two results compare equal only if keys, values and order all match. Example:
// "Pfad=a=b" gives key Pfad and value "a=b".
Abschnitte Zerlegen(const QString& pfad)
{
    QFile datei(pfad);
    // EXPECT rather than ASSERT, because ASSERT_* can only return from void functions. A failed
    // open leaves an empty result, which the later comparisons reject.
    EXPECT_TRUE(datei.open(QIODevice::ReadOnly));
    Abschnitte abschnitte;
    for (const QByteArray& roh : datei.readAll().split('\n')) {
        // trimmed() also strips a trailing CR, so CRLF files parse the same as LF files.
        const QString zeile = QString::fromLatin1(roh).trimmed();
        if (zeile.startsWith(QLatin1Char('[')) && zeile.endsWith(QLatin1Char(']')))
            abschnitte.push_back({zeile.mid(1, zeile.size() - 2), {}});
        else if (const qsizetype gleich = zeile.indexOf(QLatin1Char('=')); gleich > 0 && !abschnitte.empty())
            abschnitte.back().second.emplace_back(zeile.left(gleich), zeile.mid(gleich + 1));
    }
    return abschnitte;
}

// Keys of the first section with this name, in file order. Returns an empty list when no section
// has the name.
QStringList Schluessel(const Abschnitte& a, const QString& sektion)
{
    for (const auto& [name, eintraege] : a) {
        if (name == sektion) {
            QStringList ergebnis;
            for (const auto& e : eintraege)
                ergebnis << e.first;
            return ergebnis;
        }
    }
    return {};
}

// Returns the value of the first matching key in any section of that name. "<missing>" makes an
// absent key show differently from an empty value when an EXPECT_EQ fails.
QString Wert(const Abschnitte& a, const QString& sektion, const QString& schluessel)
{
    for (const auto& [name, eintraege] : a)
        for (const auto& e : eintraege)
            if (name == sektion && e.first == schluessel)
                return e.second;
    return QStringLiteral("<missing>");
}

// Fixture on the demo bus. Its helpers create instruments, data files and view files, and read
// back the windows in the registry and the boxes recorded in d.dialoge.
class Ansicht : public test::DemobusTestfall {
protected:
    void SetUp() override
    {
        DemobusTestfall::SetUp();
        // The instruments' clocks stand still: a logger read twice gives the same records.
        bus->Sim().SetzeZeitquelle([] { return 0.0; });
        mdi->showNormal();
    }

    // Looks a slot up in the window registry. It yields nullptr for a free slot, and dynamic_cast
    // also yields it for a window that is not an instrument window.
    static frm_QDX* Fenster(int16_t slot)
    {
        return Register().QDXInBenutzung(slot) ? dynamic_cast<frm_QDX*>(Register().QDXFenster[slot]) : nullptr;
    }
    // Opens the window for a bus address under the name "Address n". With lesen it reads the
    // logger, passing -1. It returns null when the slot handed back is not in use.
    frm_QDX* Instrument(int16_t adresse, bool lesen)
    {
        frm_QDX* f = Fenster(mdi->QDXFensterOeffnen(QStringLiteral("Address %1").arg(adresse), adresse));
        if (f && lesen)
            f->LeseLoggerspeicher(-1);
        return f;
    }
    static void Schliessen(QWidget* fenster)
    {
        // Closing the subwindow only schedules its deletion. Sending the posted DeferredDelete
        // events runs that deletion now, so the slot is free before the test looks at the
        // registry.
        qobject_cast<QMdiSubWindow*>(fenster->parentWidget())->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Counts every MDI subwindow, instrument, file and diagram windows alike.
    int Kinder() const { return int(mdi->Arbeitsflaeche()->subWindowList().size()); }

    // A data file of two channels (pH, °C): `n` records a minute apart from
    // day 45000.
    QString Datendatei(const QString& name, int32_t n = 1000)
    {
        Messdaten daten;
        // Index 1 is the first record; the loop below fills records 1 to n.
        daten.Anlegen(2, n);
        daten.DatenZyklisch = true;
        daten.DatenZykluszeit = 60;
        daten.LoggerdatenStart = 45000.0;
        for (int32_t i = 1; i <= n; ++i) {
            // Record i lies (i-1) minutes after day 45000. With n=1000 the last record is at 45000
            // + 999*60/86400 ≈ 45000.69375, the "ende" used later. pH swings between 6 and 8 and
            // the temperature rises 0.001 per record.
            daten.Daten_T(i) = 45000.0 + (i - 1) * 60 / 86400.0;
            daten.Daten_Y(1, i) = 7.0 + std::sin(i / 50.0);
            daten.Daten_Y(2, i) = 20.0 + i * 0.001;
        }
        daten.DatenEinheitCode = {1, 14};
        daten.DatenMessart = {QStringLiteral("1: pH"), QStringLiteral("2: Temperature")};
        daten.DatenEinheit = {QStringLiteral("pH"), QStringLiteral("°C")};
        Geraetebeschreibung g;
        g.IDNummer = 0x50000001;
        g.kanaele = {Geraetekanal{1, 1, 2, 0, 14}, Geraetekanal{14, 3, 1, -5, 80}};
        const QString pfad = ordner.filePath(name);
        // Error number 0 means the file was written.
        EXPECT_EQ(bmd::Schreiben(pfad, g, daten, QString()).nummer, 0);
        return pfad;
    }
    // A view file with the given text; "%1" stands for the data file.
    QString Ansichtdatei(const QString& text, const QString& daten = {})
    {
        // The counter gives v1.kaf, v2.kaf and so on, so the cases of one loop never overwrite
        // each other's view.
        const QString pfad = ordner.filePath(QStringLiteral("v%1.kaf").arg(++m_ansichten));
        QFile datei(pfad);
        EXPECT_TRUE(datei.open(QIODevice::WriteOnly));
        // arg() runs only when a data path is given, so texts without one keep any '%' as it
        // stands. The Latin-1 write matches how Zerlegen reads.
        datei.write((daten.isEmpty() ? text : text.arg(daten)).toLatin1());
        return pfad;
    }
    // A view of the data file in slot 1 and one diagram of both its channels
    // with the extra keys given.
    QString Dateiansicht(const QString& diagrammschluessel, const QString& version = QStringLiteral("1.1"))
    {
        // Each call rewrites tank.bmd and writes a new view. Extra keys follow Kurve2, so Kurve3
        // and beyond extend the curve list, and other keys land in Diagramm1.
        return Ansichtdatei(QStringLiteral("[MDI]\nVersion=") + version
                                + QStringLiteral("\nQDXZahl=1\nDiagrammZahl=1\n[QDX1]\nPfad=%1\nIndex=1\n"
                                                 "[Diagramm1]\nKurve1=1,1\nKurve2=1,2\n")
                                + diagrammschluessel,
                            Datendatei(QStringLiteral("tank.bmd")));
    }
    // Texts of all boxes recorded since the last clear, in the order they were shown.
    QStringList Texte() const
    {
        QStringList texte;
        for (const auto& box : d.dialoge.boxen)
            texte << box.text;
        return texte;
    }

    // Holds every file a test writes; the folder is removed with the fixture.
    QTemporaryDir ordner;
    int m_ansichten = 0;
};

} // namespace

TEST_F(Ansicht, WorkspaceRoundTripRenumbersSlotsAndKeepsTheDiagram)
{
    // Slots 1 and 4 are emptied again: instruments in 2 and 5, a file in 3.
    frm_QDX* sauerstoff = Instrument(21, false);
    frm_QDX* ph = Instrument(1, true);
    ASSERT_TRUE(sauerstoff && ph && ph->Datensaetze() > 0);
    const QString kopie = ordner.filePath(QStringLiteral("ph copy.bmd"));
    // Writes the pH read-out to a file so that slot 3 holds a file window between the instruments.
    ASSERT_EQ(bmd::Schreiben(kopie, ph->Geraet().Beschreibung(), ph->Daten(), QStringLiteral("copy")).nummer, 0);
    DateiOeffnen(*mdi, kopie);
    frm_QDX* thermometer = Instrument(31, false);
    frm_QDX* leitwert = Instrument(11, true);
    ASSERT_TRUE(thermometer && leitwert && leitwert->Datensaetze() > 0);
    ASSERT_EQ(Fenster(3)->Filename, kopie);
    ASSERT_EQ(leitwert->MyIndex(), 5);
    // With slots 1 and 4 freed, saving must renumber the windows in 2, 3 and 5 to 1, 2 and 3.
    Schliessen(sauerstoff);
    Schliessen(thermometer);

    const int16_t i = mdi->DiagrammFensterOeffnen(QStringLiteral("Tank 3"));
    SerieZeigen(i, *ph, 1);
    SerieZeigen(i, *Fenster(3), 1);
    SerieZeigen(i, *leitwert, 2);
    frm_Diagramm* diagramm = Diagrammfenster(i);
    // The saved key order below shows that Kurve1 and Kurve2 form group 1 and Kurve3 forms group
    // 2.
    ASSERT_EQ(diagramm->NumGroups(), 2);
    // Zoom into the part of the time both instruments' data cover.
    const auto& tp = ph->Daten().Zeiten();
    const auto& tl = leitwert->Daten().Zeiten();
    const double von = std::max(tp.front(), tl.front()), bis = std::min(tp.back(), tl.back());
    ASSERT_LT(von, bis);
    // zmin and zmax lie a quarter and halfway into the overlap, rounded to whole seconds so the
    // text written by DatumZeitText reads back the same. Example: an overlap of 45000.0 to 45000.4
    // gives zmin 45000.1 and zmax 45000.2.
    const double zmin = std::round((von + (bis - von) / 4) * 86400) / 86400;
    const double zmax = std::round((von + (bis - von) / 2) * 86400) / 86400;
    ASSERT_TRUE(diagramm->Zoom(1, zmin, zmax, 6.0, 8.0));
    ASSERT_TRUE(diagramm->Zoom(2, zmin, zmax, -5.5, 30.0));
    // Group 2, series 1, point 3; saved as Lgroup1, Lseries1 and Lpoint1.
    ASSERT_TRUE(diagramm->Diagramm().AddLabel(2, 1, 3, QStringLiteral("sample taken")));
    diagramm->WerkzeugleisteZeigen(false);
    // Saved as Tab=2 in the section of the pH window.
    ph->ReiterWaehlen(2);

    const QString datei = ordner.filePath(QStringLiteral("day.kaf"));
    ASSERT_EQ(AnsichtSchreiben(*mdi, datei), kDateiErledigt);

    const Abschnitte a = Zerlegen(datei);
    QStringList sektionen;
    for (const auto& s : a)
        sektionen << s.first;
    // Only three window sections, numbered without gaps after the renumbering.
    EXPECT_EQ(sektionen, QStringList({"MDI", "QDX1", "QDX2", "QDX3", "Diagramm1"}));
    EXPECT_EQ(Schluessel(a, QStringLiteral("MDI")),
              QStringList({"Version", "State", "Top", "Left", "Width", "Height", "QDXZahl", "Port", "DiagrammZahl"}));
    EXPECT_EQ(Wert(a, "MDI", "Version"), "1.1");
    EXPECT_EQ(Wert(a, "MDI", "QDXZahl"), "3");
    EXPECT_EQ(Wert(a, "MDI", "Port"), QString::number(kPort));
    EXPECT_EQ(Schluessel(a, QStringLiteral("QDX1")),
              QStringList({"Schnittstelle", "Index", "Tab", "Daten", "Top", "Left", "Width", "Height"}));
    // The instrument's bus address, 1 for the pH window.
    EXPECT_EQ(Wert(a, "QDX1", "Schnittstelle"), "1");
    EXPECT_EQ(Wert(a, "QDX1", "Tab"), "2");
    EXPECT_EQ(Wert(a, "QDX1", "Daten"), QString::number(ph->Datensaetze()));
    EXPECT_EQ(Schluessel(a, QStringLiteral("QDX2")).first(), "Pfad");
    EXPECT_EQ(Wert(a, "QDX2", "Pfad"), kopie);
    EXPECT_EQ(Wert(a, "QDX2", "Index"), "2");
    EXPECT_EQ(Wert(a, "QDX3", "Schnittstelle"), "11");
    EXPECT_EQ(Wert(a, "QDX3", "Index"), "3");
    // The zoom moves time for every group, so both groups count as zoomed;
    // Xmin and Xmax keep their first place.
    EXPECT_EQ(Schluessel(a, QStringLiteral("Diagramm1")),
              QStringList({"State",  "Top",     "Left",    "Width",  "Height", "Toolbar", "Kurve1",   "Kurve2",
                           "Xmin",   "Xmax",    "Ymin1",   "Ymax1",  "Kurve3", "Ymin2",   "Ymax2",    "Name",
                           "Cursor", "Legende", "Symbole", "Lcount", "Ltext1", "Lgroup1", "Lseries1", "Lpoint1"}));
    EXPECT_EQ(Wert(a, "Diagramm1", "Kurve1"), "1,1");
    // The file copy from old slot 3 is written as new slot 2, and the conductivity window from
    // slot 5 below as slot 3.
    EXPECT_EQ(Wert(a, "Diagramm1", "Kurve2"), "2,1");
    EXPECT_EQ(Wert(a, "Diagramm1", "Kurve3"), "3,2");
    EXPECT_EQ(Wert(a, "Diagramm1", "Toolbar"), "0");
    EXPECT_EQ(Wert(a, "Diagramm1", "Name"), "Tank 3");
    EXPECT_EQ(Wert(a, "Diagramm1", "Ltext1"), "sample taken");
    EXPECT_EQ(Wert(a, "Diagramm1", "Xmin"), DatumZeitText(zmin));

    const int32_t phSaetze = ph->Datensaetze(), leitwertSaetze = leitwert->Datensaetze();
    // Unsaved read-outs are offered for saving before anything closes; a
    // window kept open (Yes, then the file dialog cancelled) leaves the whole
    // workspace as it is.
    d.dialoge.antworten = {Antwort::Ja};
    // The single Yes keeps a window open, so only one question is asked and the four windows
    // (three plus the diagram) stay the same objects.
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_EQ(Kinder(), 4);
    EXPECT_EQ(Fenster(2), ph);
    EXPECT_EQ(Diagrammfenster(i), diagramm);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    d.dialoge.boxen.clear();
    // One No for each of the two unsaved read-outs, pH and conductivity, lets the restore go
    // ahead.
    d.dialoge.antworten = {Antwort::Nein, Antwort::Nein};
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_FALSE(Zustand().AnsichtLaedt);
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Frage);
    EXPECT_EQ(d.dialoge.boxen[1].art, Meldungsart::Frage);
    d.dialoge.boxen.clear();
    // No error boxes besides the two questions.
    EXPECT_EQ(Texte(), QStringList());
    ASSERT_EQ(Kinder(), 4);
    ASSERT_TRUE(Fenster(1) && Fenster(2) && Fenster(3));
    EXPECT_EQ(Fenster(1)->Basisadresse(), 1);
    EXPECT_EQ(Fenster(1)->MyName(),
              QStringLiteral("Address 01: ") + quorlink::GeraeteTyp(Fenster(1)->Geraet().IDNummer));
    EXPECT_EQ(Fenster(1)->Datensaetze(), phSaetze); // the logger was read again
    EXPECT_EQ(Fenster(1)->AktiverReiter(), 2);
    EXPECT_EQ(Fenster(2)->Filename, kopie);
    EXPECT_EQ(Fenster(2)->MyName(), kopie);
    EXPECT_EQ(Fenster(3)->Basisadresse(), 11);
    EXPECT_EQ(Fenster(3)->Datensaetze(), leitwertSaetze);
    // Slot 3 is expected to be the active instrument after the restore.
    EXPECT_EQ(Zustand().QDX_Aktiv, 3);

    frm_Diagramm* zurueck = Diagrammfenster(1);
    ASSERT_TRUE(zurueck);
    EXPECT_EQ(zurueck->MyName(), QStringLiteral("Tank 3"));
    ASSERT_EQ(zurueck->NumGroups(), 2);
    EXPECT_EQ(zurueck->NumSeries(1), 2);
    // Group 1 series 2 comes from slot 2, the file copy.
    EXPECT_EQ(zurueck->QuellModul(1, 2), 2);
    EXPECT_EQ(zurueck->QuellModul(2, 1), 3);
    EXPECT_EQ(zurueck->QuellKanal(2, 1), 2);
    // 1e-6 of a day is under 0.1 s, enough for the whole-second values written.
    EXPECT_NEAR(zurueck->Tmin(), zmin, 1e-6);
    EXPECT_NEAR(zurueck->Tmax(), zmax, 1e-6);
    EXPECT_DOUBLE_EQ(zurueck->Ymin(1), 6.0);
    EXPECT_DOUBLE_EQ(zurueck->Ymin(2), -5.5);
    EXPECT_EQ(zurueck->Diagramm().LabelCount(), 1);
    EXPECT_EQ(zurueck->Diagramm().LabelText(1), QStringLiteral("sample taken"));
    EXPECT_FALSE(zurueck->Diagramm().ToolbarVisible());
    EXPECT_FALSE(zurueck->Menues().Aktion(QStringLiteral("mnu_DToolbar"))->isChecked());
    // The progress title appears exactly once and the bar ends at 100.
    EXPECT_EQ(d.dialoge.fortschrittTitel.filter(LadeText(35)).size(), 1);
    EXPECT_EQ(d.dialoge.fortschrittWerte.back(), 100);

    // Saving the restored workspace gives the same file.
    const QString wieder = ordner.filePath(QStringLiteral("again.kaf"));
    ASSERT_EQ(AnsichtSchreiben(*mdi, wieder), kDateiErledigt);
    // Because Zerlegen keeps order, equality here means the restore-and-save cycle is stable key
    // for key.
    EXPECT_EQ(Zerlegen(wieder), a);
}

TEST_F(Ansicht, SavedZoomOutsideTheDataMovesToTheirEnd)
{
    const double ende = 45000.0 + 999 * 60 / 86400.0; // last record of the data file
    struct Fall {
        double xmin, xmax;
        double tmin, tmax;
    };
    // First, a range two hours past the data moves back to end at the last record and keeps its
    // two hours. Second, a range wider than the data shrinks to all of it. Third, a range inside
    // the data is kept.
    const Fall faelle[] = {
        {ende + 1 * kStunde, ende + 3 * kStunde, ende - 2 * kStunde, ende}, // keeps its two hours
        {44999.0, 45002.0, 45000.0, ende},                                  // wider than the data: all of it
        {45000.25, 45000.5, 45000.25, 45000.5},                             // inside: as saved
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << f.xmin);
        d.dialoge.boxen.clear();
        const QString zoom = QStringLiteral("Xmin=%1\nXmax=%2\nYmin1=6\nYmax1=8\n")
                                 .arg(DatumZeitText(f.xmin), DatumZeitText(f.xmax));
        ASSERT_EQ(AnsichtOeffnen(*mdi, Dateiansicht(zoom)), kDateiErledigt);
        EXPECT_EQ(Texte(), QStringList());
        frm_Diagramm* diagramm = Diagrammfenster(1);
        ASSERT_TRUE(diagramm);
        // 2e-5 of a day is about 1.7 s, room for the seconds rounding of the saved text.
        EXPECT_NEAR(diagramm->Tmin(), f.tmin, 2e-5);
        EXPECT_NEAR(diagramm->Tmax(), f.tmax, 2e-5);
        EXPECT_DOUBLE_EQ(diagramm->Ymax(1), 8.0);
    }
}

TEST_F(Ansicht, DiagramKeysOfHandWrittenViews)
{
    struct Fall {
        const char* name;
        QString schluessel;
        QList<int> kanaele; // restored series' channels, group by group
        QStringList labels;
        bool werkzeugleiste;
        bool gezoomt;
        QStringList meldungen;
    };
    const QList<int> beide = {1, 2};
    QString viele;
    // Builds Kurve3 through Kurve5000, all naming slot 1 channel 1.
    for (int k = 3; k <= 5000; ++k)
        viele += QStringLiteral("Kurve%1=1,1\n").arg(k);
    // Each case appends its keys to a view that already has Kurve1=1,1 and Kurve2=1,2 and is
    // checked for series channels, label texts, toolbar state, zoom and messages. A Kurve4 without
    // a Kurve3 is not read. By contrast, malformed entries are skipped and a later Kurve5 is still
    // read. An Lcount of 100, or 99.5 which counts as 100, restores no label. An empty label text
    // is skipped while the others keep their order.
    const Fall faelle[] = {
        {"plain", {}, beide, {}, true, false, {}},
        {"gap ends the list", QStringLiteral("Kurve4=1,1\n"), beide, {}, true, false, {}},
        {"three fields and no comma passed over",
         QStringLiteral("Kurve3=1,1,2\nKurve4=1\nKurve5=1,1\n"),
         {1, 1, 2},
         {},
         true,
         false,
         {}},
        {"toolbar off", QStringLiteral("Toolbar=0\n"), beide, {}, false, false, {}},
        {"Lcount 100 restores none",
         QStringLiteral("Lcount=100\nLtext1=a\nLgroup1=1\nLseries1=1\nLpoint1=2\n"),
         beide,
         {},
         true,
         false,
         {}},
        {"empty label text passed over",
         QStringLiteral("Lcount=3\nLtext1=a\nLgroup1=1\nLseries1=1\nLpoint1=2\nLtext2=\nLgroup2=1\nLseries2=1\n"
                        "Lpoint2=3\nLtext3=c\nLgroup3=2\nLseries3=1\nLpoint3=4\n"),
         beide,
         {"a", "c"},
         true,
         false,
         {}},
        {"unreadable zoom",
         QStringLiteral("Xmin=yesterday\nXmax=today\nYmin1=1\nYmax1=2\n"),
         beide,
         {},
         true,
         false,
         {LadeText(740)}},
        {"zoom",
         QStringLiteral("Xmin=%1\nXmax=%2\nYmin1=6\nYmax1=8\n").arg(DatumZeitText(45000.1), DatumZeitText(45000.2)),
         beide,
         {},
         true,
         true,
         {}},
        {"Lcount 99.5 counts as 100",
         QStringLiteral("Lcount=99.5\nLtext1=a\nLgroup1=1\nLseries1=1\nLpoint1=2\n"),
         beide,
         {},
         true,
         false,
         {}},
        // Thousands of keys: the chart fills up to its ten series, says so
        // once, and the rest is passed over.
        {"a damaged list of 5000 series", viele, {1, 1, 1, 1, 1, 1, 1, 1, 1, 2}, {}, true, false, {LadeText(723)}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        d.dialoge.boxen.clear();
        ASSERT_EQ(AnsichtOeffnen(*mdi, Dateiansicht(f.schluessel)), kDateiErledigt);
        EXPECT_EQ(Texte(), f.meldungen);
        frm_Diagramm* diagramm = Diagrammfenster(1);
        ASSERT_TRUE(diagramm);
        QList<int> kanaele;
        // Collects channels group by group, series by series, in the order of the expected lists.
        for (int g = 1; g <= diagramm->NumGroups(); ++g)
            for (int s = 1; s <= diagramm->NumSeries(g); ++s)
                kanaele << diagramm->QuellKanal(g, s);
        EXPECT_EQ(kanaele, f.kanaele);
        QStringList labels;
        for (int l = 1; l <= diagramm->Diagramm().LabelCount(); ++l)
            labels << diagramm->Diagramm().LabelText(l);
        EXPECT_EQ(labels, f.labels);
        EXPECT_EQ(diagramm->Diagramm().ToolbarVisible(), f.werkzeugleiste);
        EXPECT_EQ(diagramm->Menues().Aktion(QStringLiteral("mnu_DToolbar"))->isChecked(), f.werkzeugleiste);
        EXPECT_EQ(diagramm->Zoomed(1), f.gezoomt);
    }
}

TEST_F(Ansicht, VersionDecidesAndOlderViewsShiftTheTab)
{
    const QString daten = Datendatei(QStringLiteral("a.bmd"));
    // A view of the one data file with the given version and saved tab.
    const auto ansicht = [&](const QString& version, int tab) {
        return Ansichtdatei(QStringLiteral("[MDI]\nVersion=%1\nQDXZahl=1\n[QDX1]\nPfad=%2\nIndex=1\nTab=%3\n")
                                .arg(version, daten)
                                .arg(tab));
    };
    struct Fall {
        QString version;
        int tab;
        int erwartet; // selected tab afterwards; -1: refused
    };
    // Versions above 1.1, an empty one, "1.10000001" and "1.1e5" are refused. "1.1" keeps tab 1,
    // while tab 3 ends on 2. "1.0", "1" and "abc" are treated as older and shift tabs 1 and 2 up
    // by one, but tab 0 stays 0.
    const Fall faelle[] = {
        {"1.2", 0, -1}, {"2", 0, -1},  {"", 0, -1},   {"1.1", 1, 1},         {"1.1", 3, 2},    {"1.0", 1, 2},
        {"1", 2, 3},    {"1.0", 0, 0}, {"abc", 1, 2}, {"1.10000001", 0, -1}, {"1.1e5", 0, -1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(testing::Message() << "version '" << f.version.toStdString() << "' tab " << f.tab);
        d.dialoge.boxen.clear();
        // A window from before, showing the data tab: a refused view leaves it.
        if (!Fenster(1))
            DateiOeffnen(*mdi, daten);
        ASSERT_TRUE(Fenster(1));
        // Tab 2 is the state a refused view must leave unchanged.
        Fenster(1)->ReiterWaehlen(2);
        const int16_t ergebnis = AnsichtOeffnen(*mdi, ansicht(f.version, f.tab));
        ASSERT_TRUE(Fenster(1));
        if (f.erwartet < 0) {
            EXPECT_EQ(ergebnis, kAnsichtAbgelehnt);
            ASSERT_EQ(d.dialoge.boxen.size(), 1);
            EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(9));
            EXPECT_EQ(d.dialoge.boxen[0].text, LadeText(724));
            EXPECT_EQ(Fenster(1)->AktiverReiter(), 2);
        } else {
            EXPECT_EQ(ergebnis, kDateiErledigt);
            EXPECT_EQ(Texte(), QStringList());
            EXPECT_EQ(Fenster(1)->AktiverReiter(), f.erwartet);
        }
    }
}

TEST_F(Ansicht, WhatCannotBeRestoredIsReportedAndTheRestStands)
{
    const QString daten = Datendatei(QStringLiteral("b.bmd"));
    const QString fehlt = ordner.filePath(QStringLiteral("gone.bmd"));
    // Address 7 is not on the demo bus; diagram 1 names only what is missing.
    const QString datei = Ansichtdatei(
        QStringLiteral("[MDI]\nVersion=1.1\nPort=%1\nQDXZahl=4\nDiagrammZahl=2\n"
                       "[QDX1]\nSchnittstelle=7\nIndex=1\n[QDX2]\nPfad=%2\nIndex=2\n"
                       "[QDX3]\nPfad=%3\nIndex=3\n[QDX4]\nSchnittstelle=1\nIndex=4\n"
                       "[Diagramm1]\nKurve1=1,1\nKurve2=2,1\n[Diagramm2]\nKurve1=3,1\nKurve2=4,2\n")
            .arg(kPort)
            .arg(fehlt, daten));
    // Three messages are expected: one for address 7, one for the missing file, and LadeText(739)
    // once, for the diagram whose curves all name windows that were not restored.
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_EQ(Texte(), QStringList({LadeText(729) + QStringLiteral(": ") + LadeText(2) + QStringLiteral(" 7"),
                                    LadeText(719) + QStringLiteral(": ") + fehlt, LadeText(739)}));
    // The box about the missing file carries the open dialog's title.
    EXPECT_EQ(d.dialoge.boxen[1].titel, LadeText(18));
    EXPECT_FALSE(Fenster(1));
    EXPECT_FALSE(Fenster(2));
    ASSERT_TRUE(Fenster(3) && Fenster(4));
    EXPECT_EQ(Fenster(4)->Basisadresse(), 1);
    // The first diagram left no window; the second took the lowest slot.
    ASSERT_EQ(Kinder(), 3);
    ASSERT_TRUE(Diagrammfenster(1));
    EXPECT_FALSE(Diagrammfenster(2));
    EXPECT_EQ(Diagrammfenster(1)->NumGroups(), 1); // the instrument's series has no records yet
}

TEST_F(Ansicht, DamagedViewsStopWithAMessageAndKeepWhatStands)
{
    const QString daten = Datendatei(QStringLiteral("c.bmd"));
    QByteArray muell;
    // 4096 bytes of a fixed pattern, with no section or key structure a view needs.
    for (int i = 0; i < 4096; ++i)
        muell.append(char((i * 7919) % 251));
    struct Fall {
        const char* name;
        QByteArray inhalt;
        QString meldung;
        bool diagramm; // a diagram window stays
    };
    // Expected texts for runtime errors are built from the program's error prefix.
    const QString ueberlauf = Zustand().FehlerPraefix + QStringLiteral("6: Overflow");
    const QString typ = Zustand().FehlerPraefix + QStringLiteral("13: Type mismatch");
    // A valid view with one file window and one diagram; keys appended after it land in Diagramm1.
    const QByteArray kopf = "[MDI]\nVersion=1.1\nQDXZahl=1\nDiagrammZahl=1\n[QDX1]\nPfad=" + daten.toLatin1()
                            + "\nIndex=1\n[Diagramm1]\nKurve1=1,1\n";
    // A count too large for its type gives the overflow message, while a count beyond the sections
    // present gives LadeText(739). An out-of-range index and address give no message and no
    // window. A non-numeric Cursor or Y limit gives a type mismatch, but the diagram window stays.
    // Huge window sizes are accepted silently.
    const Fall faelle[] = {
        {"binary garbage", muell, LadeText(724), false},
        {"huge counts", "[MDI]\nVersion=1\nQDXZahl=99999999999\n", ueberlauf, false},
        {"counts beyond the sections", "[MDI]\nVersion=1\nQDXZahl=30000\nDiagrammZahl=2\n", LadeText(739), false},
        {"huge index and address", "[MDI]\nVersion=1\nQDXZahl=1\n[QDX1]\nIndex=32000\nSchnittstelle=5\n", {}, false},
        {"cursor not a number", kopf + "Cursor=on\n", typ, true},
        {"y limit not a number",
         kopf + "Xmin=" + DatumZeitText(45000.1).toLatin1() + "\nXmax=" + DatumZeitText(45000.2).toLatin1()
             + "\nYmin1=low\nYmax1=8\n",
         typ, true},
        {"giant window", kopf + "Top=-99999999\nLeft=99999999999999999999\nWidth=2147483647\nHeight=9e99\n", {}, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        d.dialoge.boxen.clear();
        const QString datei = ordner.filePath(QStringLiteral("damaged.kaf"));
        QFile out(datei);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(f.inhalt);
        out.close();
        // The return code is not checked; the test judges the state left behind.
        AnsichtOeffnen(*mdi, datei);
        // The loading flag is expected to be cleared even when an error stopped the restore.
        EXPECT_FALSE(Zustand().AnsichtLaedt);
        if (f.meldung.isEmpty()) {
            EXPECT_EQ(Texte(), QStringList());
        } else {
            EXPECT_TRUE(Texte().contains(f.meldung)) << Texte().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(bool(Diagrammfenster(1)), f.diagramm);
        if (f.diagramm) {
            // Stopped by an error or not, the chart draws again.
            EXPECT_FALSE(Diagrammfenster(1)->Diagramm().BatchMode());
            const QRect platz = qobject_cast<QMdiSubWindow*>(Diagrammfenster(1)->parentWidget())->geometry();
            // The bound only checks that absurd saved sizes did not carry over; it does not demand
            // an exact size.
            EXPECT_LE(platz.width(), 4 * mdi->Arbeitsflaeche()->viewport()->width() + 2000);
            EXPECT_LE(platz.height(), 4 * mdi->Arbeitsflaeche()->viewport()->height() + 2000);
        }
    }
}

TEST_F(Ansicht, MenuCommandsAskForTheFileAndRestWhileAReadOutRuns)
{
    DateiOeffnen(*mdi, Datendatei(QStringLiteral("d.bmd")));
    const QString datei = ordner.filePath(QStringLiteral("menu.kaf"));
    // The next file dialog returns this path.
    d.dialoge.dateien = {datei};
    mdi->Menueaktion(QStringLiteral("mnu_DProjektSpeichern"))->trigger();
    ASSERT_EQ(d.dialoge.dateidialoge.size(), 1);
    // The save dialog's title and file filter.
    EXPECT_EQ(d.dialoge.dateidialoge[0].titel, LadeText(19));
    EXPECT_EQ(d.dialoge.dateidialoge[0].filter, LadeText(404));
    EXPECT_TRUE(QFile::exists(datei));

    // The instrument window's own File menu opens it; a cancelled dialog does nothing.
    const Menueleiste& menues = Fenster(1)->Menues();
    // The scripted path was used up by the save, so this dialog returns nothing and counts as
    // cancelled.
    menues.Aktion(QStringLiteral("mnu_DProjektOeffnen"))->trigger();
    EXPECT_EQ(d.dialoge.dateidialoge.size(), 2);
    EXPECT_EQ(d.dialoge.dateidialoge[1].titel, LadeText(18));
    EXPECT_TRUE(Fenster(1));
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    // While a read-out runs, both open and save are expected to show no dialog at all.
    Zustand().AuslesenAktiv = true;
    mdi->Befehle().Ausfuehren(Befehle::AnsichtOeffnen);
    menues.Aktion(QStringLiteral("mnu_DProjektSpeichern"))->trigger();
    Zustand().AuslesenAktiv = false;
    EXPECT_EQ(d.dialoge.dateidialoge.size(), 2);

    d.dialoge.dateien = {datei};
    // Restoring the saved view asks nothing, since the only window shows a file, and it leaves a
    // single window.
    mdi->Befehle().Ausfuehren(Befehle::AnsichtOeffnen);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());
    ASSERT_TRUE(Fenster(1));
    EXPECT_EQ(Kinder(), 1);
}

TEST_F(Ansicht, LongPathsAreReadWhole)
{
    const QString unter = QString(120, QLatin1Char('d')) + QLatin1Char('/') + QString(80, QLatin1Char('e'));
    ASSERT_TRUE(QDir(ordner.path()).mkpath(unter));
    const QString daten = Datendatei(unter + QStringLiteral("/tank 3.bmd"));
    // Keeps the path longer than 199 characters, so reading the Pfad value is tested past that
    // length.
    ASSERT_GT(daten.size(), 199);
    const QString datei = Ansichtdatei(QStringLiteral("[MDI]\nVersion=1.1\nQDXZahl=1\n[QDX1]\nPfad=%1\nIndex=1\n"),
                                       daten);
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_EQ(Texte(), QStringList());
    ASSERT_TRUE(Fenster(1));
    EXPECT_EQ(Fenster(1)->Filename, daten);
}

TEST_F(Ansicht, SlotsNamedTwiceKeepTheFirstWindow)
{
    const QString a = Datendatei(QStringLiteral("a.bmd")), b = Datendatei(QStringLiteral("b.bmd"));
    // All three sections name slot 1. The test expects the first to win and the missing third file
    // to raise no message.
    const QString datei = Ansichtdatei(
        QStringLiteral("[MDI]\nVersion=1.1\nQDXZahl=3\n[QDX1]\nPfad=%1\nIndex=1\n[QDX2]\nPfad=%2\nIndex=1\n"
                       "[QDX3]\nPfad=%3\nIndex=1\n")
            .arg(a, b, ordner.filePath(QStringLiteral("gone.bmd"))));
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    EXPECT_EQ(Texte(), QStringList());
    ASSERT_TRUE(Fenster(1));
    EXPECT_EQ(Fenster(1)->Filename, a);
    // Every window on screen is in the registry.
    EXPECT_EQ(Kinder(), 1);
}

TEST_F(Ansicht, APortThatCannotOpenIsReportedForEachInstrument)
{
    // Port 55 is expected to fail to open. Each of the two instruments gets its own error box.
    const QString datei = Ansichtdatei(QStringLiteral(
        "[MDI]\nVersion=1.1\nPort=55\nQDXZahl=2\n[QDX1]\nSchnittstelle=1\nIndex=1\n[QDX2]\nSchnittstelle=11\nIndex=2\n"));
    ASSERT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    // The port from the file is taken into the state even though it could not be opened.
    EXPECT_EQ(Zustand().ComPort, 55);
    ASSERT_EQ(d.dialoge.boxen.size(), 2);
    for (const auto& box : d.dialoge.boxen) {
        EXPECT_EQ(box.art, Meldungsart::Fehler);
        EXPECT_EQ(box.titel, LadeText(0));
        EXPECT_TRUE(box.text.startsWith(LadeText(718) + QStringLiteral(": "))) << box.text.toStdString();
    }
    EXPECT_EQ(Kinder(), 0);
}

TEST_F(Ansicht, OneViewAtATime)
{
    const QString datei = Ansichtdatei(QStringLiteral("[MDI]\nVersion=1.1\nQDXZahl=1\n[QDX1]\nPfad=%1\nIndex=1\n"),
                                       Datendatei(QStringLiteral("e.bmd")));
    // A view or file handed over while a view is being restored is refused.
    Zustand().AnsichtLaedt = true;
    // The call still returns kDateiErledigt, but only beeps and opens nothing.
    EXPECT_EQ(AnsichtOeffnen(*mdi, datei), kDateiErledigt);
    // A quoted path from the command line is refused the same way, giving the second beep.
    mdi->BefehlszeileVerarbeiten(QLatin1Char('"') + datei + QLatin1Char('"'));
    EXPECT_TRUE(Zustand().AnsichtLaedt);
    Zustand().AnsichtLaedt = false;
    EXPECT_EQ(d.dialoge.signaltoene, 2);
    EXPECT_EQ(Kinder(), 0);

    // With the flag cleared, the same command line restores the view.
    mdi->BefehlszeileVerarbeiten(QLatin1Char('"') + datei + QLatin1Char('"'));
    EXPECT_EQ(Kinder(), 1);
    EXPECT_FALSE(Zustand().AnsichtLaedt);
}

TEST_F(Ansicht, SavingReportsWhatStopsItAndACancelledDialog)
{
    DateiOeffnen(*mdi, Datendatei(QStringLiteral("f.bmd")));
    // No file dialog answer is scripted, so saving counts as cancelled and shows no box.
    EXPECT_EQ(AnsichtSpeichern(*mdi), kDateiAbgebrochen);
    EXPECT_TRUE(d.dialoge.boxen.isEmpty());

    const QString datei = ordner.filePath(QStringLiteral("no such folder/v.kaf"));
    // Writing into a folder that does not exist returns 75 and shows a warning whose text starts
    // with the prefix and "75: ". No file is left behind.
    EXPECT_EQ(AnsichtSchreiben(*mdi, datei), 75);
    ASSERT_EQ(d.dialoge.boxen.size(), 1);
    EXPECT_EQ(d.dialoge.boxen[0].art, Meldungsart::Warnung);
    EXPECT_EQ(d.dialoge.boxen[0].titel, LadeText(19));
    EXPECT_TRUE(d.dialoge.boxen[0].text.startsWith(Zustand().FehlerPraefix + QStringLiteral("75: ")))
        << d.dialoge.boxen[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(datei));
}
