/*
 * Saves a workspace view as an ini-style file and restores it. AnsichtSchreiben writes an MDI
 * section (main window state and placement, port, counts), one QDX section per open instrument
 * window, and one Diagramm section per chart, whose series name instrument sections. Reading runs
 * AnsichtOeffnen, then AnsichtLesen, then Ansichtleser in a fixed order: main window, close
 * everything, port, instrument windows, drop empty ones, then charts. Charts come last because
 * they find their data in the instrument windows just reopened. A number that cannot be read
 * throws Laufzeitfehler, which AnsichtOeffnen reports and returns.
 */
#include "diagram/Ansichtformat.h"

#include "common/Dateiergebnis.h"
#include "state/Fensterregister.h"
#include "common/Programmversion.h"
#include "bus/Portmeldungen.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Hilfsfunktionen.h"
#include "common/Initialisierungsdatei.h"
#include "diagram/Diagram.h"
#include "diagram/frm_Diagramm.h"
#include "instrument/frm_QDX.h"
#include "shell/Hauptfenster.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kovra {
namespace {

const QString kMDI = QStringLiteral("MDI");
// Marks "not stored" for window state and placement: a stored value equal to it counts as missing.
constexpr int64_t kKeinePosition = -32000;
// Only a view of this version or older is understood.
constexpr double kVersion = 1.1;
// Instrument slots a view can name (the writer's slot table).
constexpr int kMaxInstrumentslots = 239;

QString Nummer(int64_t zahl)
{
    return QString::number(zahl);
}
QString Flagge(bool an)
{
    // Flags are written as -1 for true and 0 for false, and that is what the Cursor and Legende
    // readers compare with.
    return an ? QStringLiteral("-1") : QStringLiteral("0");
}

[[noreturn]] void Ueberlauf()
{
    throw Laufzeitfehler(6, LadeText(1036));
}
[[noreturn]] void Typfehler()
{
    throw Laufzeitfehler(13, LadeText(1037));
}

int16_t AlsInt16(int64_t zahl)
{
    // Values outside -32768..32767 throw error 6.
    if (zahl < INT16_MIN || zahl > INT16_MAX)
        Ueberlauf();
    return int16_t(zahl);
}

// A number as the system writes it, or with a point as written elsewhere.
std::optional<double> Numerisch(const QString& text)
{
    // The system locale is tried first, then the C locale, and group separators are rejected in
    // both. With a German system locale, "1,5" is read as 1.5 by the system locale, and "2.5"
    // fails there but succeeds as 2.5 in the C locale. Infinite and NaN results are refused.
    for (QLocale locale : {QLocale::system(), QLocale::c()}) {
        locale.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double wert = locale.toDouble(text.trimmed(), &ok);
        if (ok && std::isfinite(wert))
            return wert;
    }
    return std::nullopt;
}

double AlsZahl(const QString& text)
{
    const auto wert = Numerisch(text);
    // A text that is not a number throws error 13.
    if (!wert)
        Typfehler();
    return *wert;
}

// A whole number of a text: rounded half to even, within `grenze`.
int64_t AlsGanzzahl(const QString& text, int64_t grenze = INT16_MAX)
{
    // nearbyint follows the current rounding mode, ties to even by default: "2.5" gives 2 and
    // "3.5" gives 4. With the default limit, the range is -32768..32767.
    const double wert = std::nearbyint(AlsZahl(text));
    if (wert < double(-grenze - 1) || wert > double(grenze))
        Ueberlauf();
    return int64_t(wert);
}

bool AlsFlagge(const QString& text)
{
    // "true" and "false" are matched ignoring case and surrounding blanks; anything else must be a
    // number, and non-zero means true.
    if (text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (text.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return AlsZahl(text) != 0;
}

// The number a text starts with, decimals included; 0 when there is none.
double FuehrenderWert(const QString& text)
{
    // "1.1b" gives 1.1, and a text with no leading number gives 0, so the version check in
    // AnsichtLesen treats such a version as 0.
    static const QRegularExpression zahl(QStringLiteral("^[ \\t]*([-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?)"));
    const auto treffer = zahl.match(text);
    return treffer.hasMatch() ? treffer.captured(1).toDouble() : 0.0;
}

// A number with the system's decimal separator. Sign and exponent stay
// ASCII: some regions write a minus the 8-bit code page cannot hold.
QString ZahlText(double wert)
{
    // 15 significant digits; 'g' may use an exponent, as in 1e-07. Only the point is replaced.
    QString text = QString::number(wert, 'g', 15);
    text.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
    return text;
}

QMdiSubWindow* Rahmen(QWidget* fenster)
{
    // Null when the window does not sit in an MDI subwindow.
    return qobject_cast<QMdiSubWindow*>(fenster->parentWidget());
}

double Dpi(const Hauptfenster& mdi)
{
    // 96 dpi when the window has no screen.
    return mdi.screen() ? mdi.screen()->logicalDotsPerInch() : 96.0;
}

// Window placement in twips: top, left, width, height.
void PlatzSchreiben(Initialisierungsdatei& ini, const QString& sektion, const QRect& platz, double dpi)
{
    const auto twips = [dpi](int pixel) { return Nummer(std::llround(PixelZuTwips(pixel, dpi))); };
    ini.Schreibe(sektion, QStringLiteral("Top"), twips(platz.y()));
    ini.Schreibe(sektion, QStringLiteral("Left"), twips(platz.x()));
    ini.Schreibe(sektion, QStringLiteral("Width"), twips(platz.width()));
    ini.Schreibe(sektion, QStringLiteral("Height"), twips(platz.height()));
}

// Applies each stored value that is not `fehlt`. A damaged file may name
// any size: positions stay within `bereich` and sizes within its size, so a
// window can neither vanish far off nor ask for a giant drawing surface.
QRect PlatzLesen(const Initialisierungsdatei& ini, const QString& sektion, QRect platz, int64_t fehlt, double dpi,
                 const QRect& bereich)
{
    const auto pixel = [&](const char* schluessel, int64_t& ziel) {
        const int64_t twips = ini.Zahl(sektion, QLatin1String(schluessel), fehlt);
        // With kKeinePosition as the missing marker, any stored value other than -32000 counts;
        // with any other marker, the value must be above it (the main window passes -9999). Twips
        // are limited to plus or minus 2^24 before conversion, so the conversion cannot overflow.
        if (fehlt == kKeinePosition ? twips != fehlt : twips >= fehlt + 1)
            ziel = std::llround(TwipsZuPixel(double(std::clamp<int64_t>(twips, -(1 << 24), 1 << 24)), dpi));
    };
    int64_t oben = platz.y(), links = platz.x(), breite = platz.width(), hoehe = platz.height();
    pixel("Top", oben);
    pixel("Left", links);
    pixel("Width", breite);
    pixel("Height", hoehe);
    // Width stays 100..area width and height 60..area height, but never below those minimums even
    // when the area is smaller.
    breite = std::clamp<int64_t>(breite, 100, std::max(100, bereich.width()));
    hoehe = std::clamp<int64_t>(hoehe, 60, std::max(60, bereich.height()));
    // At least 40 pixels of the window stay inside the area horizontally, and its top stays
    // between the area's top and 20 pixels above its bottom. Example: area 0..1279, width 500,
    // stored left -2000 gives left -460.
    links = std::clamp<int64_t>(links, bereich.left() - breite + 40, bereich.right() - 40);
    oben = std::clamp<int64_t>(oben, bereich.top(), bereich.bottom() - 20);
    return QRect(int(links), int(oben), int(breite), int(hoehe));
}

int Fensterzustand(const QWidget& fenster)
{
    // 1 means minimized, 2 maximized, 0 normal. ZustandSetzen leaves the window unchanged for any
    // other value.
    if (fenster.isMinimized())
        return 1;
    return fenster.isMaximized() ? 2 : 0;
}

void ZustandSetzen(QWidget& fenster, int64_t zustand)
{
    if (zustand == 1)
        fenster.showMinimized();
    else if (zustand == 2)
        fenster.showMaximized();
    else if (zustand == 0)
        fenster.showNormal();
}

int Serienzahl(const Diagram& chart)
{
    int n = 0;
    for (int g = 1; g <= chart.NumGroups(); ++g)
        n += chart.NumSeries(g);
    return n;
}

frm_QDX* Instrumentfenster(int16_t slot)
{
    const Fensterregister& reg = Register();
    // A slot not in use, or a window that is not a frm_QDX, gives null.
    return reg.QDXInBenutzung(slot) ? dynamic_cast<frm_QDX*>(reg.QDXFenster[std::size_t(slot)]) : nullptr;
}

// A slot whose restoring failed stays free; the registry reaches it anyway.
void PlatzFreigeben(int16_t slot)
{
    Fensterregister& reg = Register();
    reg.QDXPlatzSichern(slot);
    reg.QDXStatus[std::size_t(slot)].Frei = -1;
}

// --- Writing ------------------------------------------------------------------------------

void DiagrammSchreiben(Initialisierungsdatei& ini, const QString& s, frm_Diagramm& fenster,
                       const std::map<int, int>& sektionVonSlot, double dpi)
{
    const Diagram& chart = fenster.Diagramm();
    QMdiSubWindow* rahmen = Rahmen(&fenster);
    // State and placement are taken from the MDI frame when there is one, so reading can apply
    // them to the frame.
    QWidget& aussen = rahmen ? static_cast<QWidget&>(*rahmen) : fenster;
    ini.Schreibe(s, QStringLiteral("State"), Nummer(Fensterzustand(aussen)));
    PlatzSchreiben(ini, s, aussen.geometry(), dpi);
    ini.Schreibe(s, QStringLiteral("Toolbar"), Flagge(chart.ToolbarVisible()));
    int k = 0;
    for (int g = 1; g <= fenster.NumGroups(); ++g) {
        for (int serie = 1; serie <= fenster.NumSeries(g); ++serie) {
            // The reader opens the window of section n into slot n, so after a reload the section
            // number stored here names the slot again. A source slot that has no written section
            // is stored as 0, which the reader skips.
            const auto it = sektionVonSlot.find(fenster.QuellModul(g, serie));
            QString wert = Nummer(it == sektionVonSlot.end() ? 0 : it->second) + QLatin1Char(',')
                           + Nummer(fenster.QuellKanal(g, serie));
            if (const int art = fenster.QuellFormArt(g, serie); art != 0)
                wert += QLatin1Char(',') + Nummer(art);
            ini.Schreibe(s, QStringLiteral("Kurve%1").arg(++k), wert);
        }
        // Xmin and Xmax are written again for each zoomed group, so the last zoomed group's time
        // range is the one kept; the Y range is stored per group.
        if (fenster.Zoomed(g)) {
            ini.Schreibe(s, QStringLiteral("Xmin"), DatumZeitText(fenster.Tmin()));
            ini.Schreibe(s, QStringLiteral("Xmax"), DatumZeitText(fenster.Tmax()));
            ini.Schreibe(s, QStringLiteral("Ymin%1").arg(g), ZahlText(fenster.Ymin(g)));
            ini.Schreibe(s, QStringLiteral("Ymax%1").arg(g), ZahlText(fenster.Ymax(g)));
        }
    }
    ini.Schreibe(s, QStringLiteral("Name"), fenster.MyName());
    ini.Schreibe(s, QStringLiteral("Cursor"), Flagge(chart.CursorVisible()));
    ini.Schreibe(s, QStringLiteral("Legende"), Flagge(chart.LegendVisible()));
    ini.Schreibe(s, QStringLiteral("Symbole"), Flagge(chart.SymbolsVisible()));
    ini.Schreibe(s, QStringLiteral("Lcount"), Nummer(chart.LabelCount()));
    for (int l = 1; l <= chart.LabelCount(); ++l) {
        ini.Schreibe(s, QStringLiteral("Ltext%1").arg(l), chart.LabelText(l));
        ini.Schreibe(s, QStringLiteral("Lgroup%1").arg(l), Nummer(chart.LabelGroup(l)));
        ini.Schreibe(s, QStringLiteral("Lseries%1").arg(l), Nummer(chart.LabelSeries(l)));
        ini.Schreibe(s, QStringLiteral("Lpoint%1").arg(l), Nummer(chart.LabelPoint(l)));
    }
}

// --- Reading ------------------------------------------------------------------------------

class Ansichtleser {
public:
    Ansichtleser(Hauptfenster& mdi, const Initialisierungsdatei& ini, float version)
        : m_mdi(mdi), m_ini(ini), m_version(version), m_dpi(Dpi(mdi))
    {
    }

    void Hauptfensterlage();
    bool AllesSchliessen();
    void Schnittstelle();
    void Instrumentfenster(int16_t j);
    void LeereSchliessen();
    void Diagramm(int16_t m);

    // A damaged file may claim any number of sections; it cannot hold more
    // than it has, and a view never has more instrument windows than the
    // writer's slot table.
    int16_t Anzahl(const char* schluessel, int64_t hoechstens) const
    {
        // A count that does not fit int16 throws; otherwise it is clamped to 0..min(section count,
        // hoechstens).
        return int16_t(std::clamp<int64_t>(AlsInt16(m_ini.Zahl(kMDI, QLatin1String(schluessel), 0)), 0,
                                           std::min<int64_t>(m_ini.Sektionszahl(), hoechstens)));
    }

private:
    std::optional<QString> Wert(const QString& s, const QString& schluessel) const { return m_ini.Wert(s, schluessel); }
    QRect Arbeitsbereich() const
    {
        const QSize groesse = m_mdi.Arbeitsflaeche()->viewport()->size();
        // Placement is limited to twice the MDI viewport, and to at least 1280 x 960.
        return QRect(QPoint(0, 0), groesse.expandedTo(QSize(640, 480)) * 2);
    }

    Hauptfenster& m_mdi;
    const Initialisierungsdatei& m_ini;
    float m_version;
    double m_dpi;
};

void Ansichtleser::Hauptfensterlage()
{
    // A missing State means normal; only a normal main window gets its stored placement.
    const int64_t zustand = m_ini.Zahl(kMDI, QStringLiteral("State"), 0);
    ZustandSetzen(m_mdi, zustand);
    if (zustand != 0)
        return;
    // Without a screen, 1920 x 1080 is assumed.
    const QRect bildschirm = m_mdi.screen() ? m_mdi.screen()->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QRect platz = PlatzLesen(m_ini, kMDI, QRect(m_mdi.pos(), m_mdi.size()), -9999, m_dpi, bildschirm);
    m_mdi.resize(platz.size());
    m_mdi.move(platz.topLeft());
}

bool Ansichtleser::AllesSchliessen()
{
    Fensterregister& reg = Register();
    // Unsaved data are offered for saving before anything closes: a window
    // the user keeps leaves the whole workspace as it is.
    if (!UngesicherteDatenAnbieten(reg))
        return false;
    // Slot 0 is never used, so the scan starts at 1.
    for (int16_t slot = 1; slot < reg.DiagrammAnzahlPlaetze(); ++slot) {
        if (reg.DiagrammInBenutzung(slot) && reg.DiagrammFenster[std::size_t(slot)])
            reg.DiagrammFenster[std::size_t(slot)]->Schliessen();
    }
    bool alleZu = true;
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        if (QDXKindfenster* fenster = reg.QDXFenster[std::size_t(slot)]; fenster && reg.QDXInBenutzung(slot)) {
            fenster->Schliessen();
            // Schliessen can leave the slot in use, so the slot is checked again after each call.
            alleZu = alleZu && !reg.QDXInBenutzung(slot);
        }
    }
    // A window that still refused to close keeps its slot, and the view is
    // not opened over it.
    if (!alleZu)
        return false;
    // Every status entry is marked free, slot 0 included.
    for (QDXStatusSatz& status : reg.QDXStatus)
        status.Frei = -1;
    m_mdi.CheckSchnittstelle();
    return true;
}

void Ansichtleser::Schnittstelle()
{
    // A missing Port keeps the current port; a stored port outside int16 throws.
    Zustand().ComPort = AlsInt16(m_ini.Zahl(kMDI, QStringLiteral("Port"), Zustand().ComPort));
    m_mdi.SchnittstellenanzeigeAktualisieren();
    // Lets the port display update without handling user input in the middle of the restore.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Ansichtleser::Instrumentfenster(int16_t j)
{
    const QString s = QStringLiteral("QDX%1").arg(j);
    // Index is the slot the window goes into.
    const int16_t index = AlsInt16(m_ini.Zahl(s, QStringLiteral("Index"), 0));
    // The writer numbers the sections from 1 up to at most 239. A slot
    // another section has filled already stays with its window: two windows
    // in one slot would leave one of them outside the registry.
    if (index <= 0 || index > kMaxInstrumentslots || Register().QDXInBenutzung(index))
        return;
    // Paths are read whole: a longer path cut short would name another file.
    const QString pfad = m_ini.Wert(s, QStringLiteral("Pfad"), std::numeric_limits<int>::max()).value_or(QString());
    const QString programm = LadeText(0);
    if (pfad.isEmpty()) {
        const int16_t adresse = AlsInt16(m_ini.Zahl(s, QStringLiteral("Schnittstelle"), 0));
        // A section with neither a path nor a positive interface address is skipped.
        if (adresse <= 0)
            return;
        if (!Zustand().SchnittstelleOffen) {
            // The interface is opened by the first interface window that needs it. A failure
            // reports the error and skips this window only; the next interface section tries to
            // open it again.
            const int16_t rc = SchnittstelleOeffnen(Zustand().ComPort);
            if (rc < 0) {
                Dialoge().Meldung(Meldungsart::Fehler, programm, Oeffnungsfehler(Zustand().ComPort, rc));
                return;
            }
            Zustand().SchnittstelleOffen = true;
        }
        quorlink::Austauschblock block;
        // A non-zero result from the ID request frees the slot and tells the user the address that
        // did not answer.
        if (quorlink::QLTransmit(adresse, quorlink::F_ID, block) != 0) {
            PlatzFreigeben(index);
            Dialoge().Meldung(Meldungsart::Information, programm,
                              LadeText(729) + QStringLiteral(": ") + LadeText(2) + QLatin1Char(' ') + Nummer(adresse));
            return;
        }
        // The address is shown with two digits: 5 gives "05".
        const QString titel = LadeText(2) + QLatin1Char(' ')
                              + QStringLiteral("%1").arg(adresse, 2, 10, QLatin1Char('0')) + QStringLiteral(": ")
                              + quorlink::GeraeteTyp(block.RInt());
        m_mdi.QDXFensterOeffnen(titel, adresse, index);
        frm_QDX* fenster = kovra::Instrumentfenster(index);
        if (!fenster)
            return;
        // A window whose live values cannot be read is closed again.
        if (!fenster->LeseEchtzeit()) {
            fenster->Schliessen();
            return;
        }
        fenster->CheckMenues();
        Zustand().QDX_Aktiv = index;
    } else {
        if (!QFileInfo(pfad).isFile()) {
            PlatzFreigeben(index);
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(18), LadeText(719) + QStringLiteral(": ") + pfad);
            return;
        }
        // File windows are opened with address 0.
        m_mdi.QDXFensterOeffnen(pfad, 0, index);
        frm_QDX* fenster = kovra::Instrumentfenster(index);
        if (!fenster)
            return;
        if (!fenster->DateiLesen(pfad)) {
            fenster->Schliessen();
            return;
        }
    }

    // Both branches end up here, so the window is looked up once more before its common settings
    // are applied.
    frm_QDX* fenster = kovra::Instrumentfenster(index);
    if (!fenster)
        return;
    // The logger memory is read again only for an interface window of a logger that held records
    // when the view was written.
    if (fenster->Basisadresse() != 0 && m_ini.Zahl(s, QStringLiteral("Daten"), -1) > 0 && fenster->IsLogger())
        fenster->LeseLoggerspeicher(-1);
    if (QMdiSubWindow* rahmen = Rahmen(fenster))
        rahmen->setGeometry(PlatzLesen(m_ini, s, rahmen->geometry(), kKeinePosition, m_dpi, Arbeitsbereich()));
    int64_t reiter = m_ini.Zahl(s, QStringLiteral("Tab"), -1);
    // Only tabs 0..2 are applied. For a view older than 1.1, a stored 1 becomes 2 and a stored 2
    // becomes 3.
    if (reiter >= 0 && reiter <= 2) {
        // Views before 1.1 knew no recordings tab.
        if (m_version < float(kVersion) && reiter > 0)
            ++reiter;
        fenster->ReiterWaehlen(int(reiter));
    }
}

void Ansichtleser::LeereSchliessen()
{
    Fensterregister& reg = Register();
    // After the restore, a slot in use with no window is released, and a window with an empty
    // title is closed.
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        if (!reg.QDXInBenutzung(slot))
            continue;
        QDXKindfenster* fenster = reg.QDXFenster[std::size_t(slot)];
        if (!fenster)
            reg.QDXFreigeben(slot);
        else if (fenster->Titel().isEmpty())
            fenster->Schliessen();
    }
}

void Ansichtleser::Diagramm(int16_t m)
{
    const QString s = QStringLiteral("Diagramm%1").arg(m);
    QString name = m_ini.Text(s, QStringLiteral("Name"));
    if (name.isEmpty())
        name = LadeText(10) + QLatin1Char(' ') + Nummer(m);
    const int16_t i = m_mdi.DiagrammFensterOeffnen(name);
    frm_Diagramm* fenster = Diagrammfenster(i);
    if (!fenster)
        return;
    Diagram& chart = fenster->Diagramm();
    auto fortschritt = Dialoge().ZeigeFortschritt(LadeText(35) + QStringLiteral(": ") + fenster->windowTitle());
    fortschritt->SetzeWert(10);

    if (QMdiSubWindow* rahmen = Rahmen(fenster)) {
        // A missing State leaves the frame as it opened; placement is applied only when the frame
        // is neither minimized nor maximized.
        if (const int64_t zustand = m_ini.Zahl(s, QStringLiteral("State"), kKeinePosition); zustand != kKeinePosition)
            ZustandSetzen(*rahmen, zustand);
        if (!rahmen->isMinimized() && !rahmen->isMaximized())
            rahmen->setGeometry(PlatzLesen(m_ini, s, rahmen->geometry(), kKeinePosition, m_dpi, Arbeitsbereich()));
    }

    // The chart draws again however the reading ends, also after an error.
    struct Stapel {
        QPointer<Diagram> chart;
        explicit Stapel(Diagram& d) : chart(&d) { d.SetBatchMode(true); }
        ~Stapel()
        {
            if (chart)
                chart->SetBatchMode(false);
        }
    } stapel(chart);
    // bleibt turns null if the window is destroyed while the view is read, and it is checked
    // before the window is used again.
    const QPointer<frm_Diagramm> bleibt(fenster);

    double erster = 0, letzter = 0;
    bool vollGemeldet = false;
    // The series list ends at the first KurveN that is missing or empty.
    for (int k = 1;; ++k) {
        const QString wert = m_ini.Text(s, QStringLiteral("Kurve%1").arg(k));
        if (wert.isEmpty())
            break;
        // Only an entry of exactly two fields, section and channel, is used; a field without a
        // leading number reads as 0.
        const QStringList felder = wert.split(QLatin1Char(','));
        // A full chart says so once; the rest of a damaged list is only
        // counted, not offered to the chart again and again.
        const bool voll = Serienzahl(chart) >= Diagram::kMaxSerien;
        if (felder.size() == 2 && !(voll && vollGemeldet)) {
            const int64_t quelle = FuehrendeZahl(felder[0]).value_or(0);
            const int64_t kanal = FuehrendeZahl(felder[1]).value_or(0);
            frm_QDX* q = quelle > 0 && quelle <= INT16_MAX ? kovra::Instrumentfenster(int16_t(quelle)) : nullptr;
            // A source is used only when its window exists and holds records, the channel is
            // 1..32767, and the chart window still exists.
            if (q && bleibt && q->Datensaetze() > 0 && kanal > 0 && kanal <= INT16_MAX) {
                vollGemeldet = voll;
                const int vorher = Serienzahl(chart);
                SerieZeigen(i, *q, int16_t(kanal));
                // Each added series sets the data range.
                if (Serienzahl(chart) > vorher) {
                    erster = q->Daten().Zeiten().front();
                    letzter = q->Daten().Zeiten()[std::size_t(q->Datensaetze() - 1)];
                }
            }
        }
        // The progress bar goes from 25 to 85 over the first seven entries.
        if (k < 8)
            fortschritt->SetzeWert(k * 10 + 15);
    }
    if (!bleibt)
        return;

    // A chart with no group after all entries gets a warning and is closed.
    if (chart.NumGroups() == 0) {
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(0), LadeText(739));
        fenster->Schliessen();
        return;
    }

    // Cursor, legend, symbols and toolbar are applied only when group 1 or 2 has a series. The
    // menu handlers toggle, so each is called only when the stored -1/0 differs from the chart's
    // current state.
    if (chart.NumSeries(1) > 0 || chart.NumSeries(2) > 0) {
        if (const auto cursor = Wert(s, QStringLiteral("Cursor")))
            if (AlsGanzzahl(*cursor) != (chart.CursorVisible() ? -1 : 0))
                fenster->mnu_DCursor_Click();
        if (const auto legende = Wert(s, QStringLiteral("Legende")))
            if (AlsGanzzahl(*legende) != (chart.LegendVisible() ? -1 : 0))
                fenster->mnu_DLegende_Click();
        if (const auto symbole = Wert(s, QStringLiteral("Symbole")))
            chart.SetSymbols(AlsFlagge(*symbole));
        // A missing Toolbar reads as -1, so the toolbar is shown.
        fenster->WerkzeugleisteZeigen(AlsGanzzahl(m_ini.Text(s, QStringLiteral("Toolbar"), QStringLiteral("-1"))) != 0);
    }

    // Zoom: a saved range beyond the data is moved to end at the last record.
    const auto xmin = Wert(s, QStringLiteral("Xmin"));
    const auto xmax = Wert(s, QStringLiteral("Xmax"));
    std::optional<double> tmin, tmax;
    bool zoomGueltig = true;
    // An Xmin or Xmax that is present but cannot be read as a date gives a message, and no zoom is
    // applied.
    if (xmin && !(tmin = DatumZeitLesen(*xmin)))
        zoomGueltig = false;
    if (zoomGueltig && xmax && !(tmax = DatumZeitLesen(*xmax)))
        zoomGueltig = false;
    if (!zoomGueltig) {
        Dialoge().Meldung(Meldungsart::Information, LadeText(0), LadeText(740));
        if (!bleibt)
            return;
    } else if (tmin && tmax) {
        double von = *tmin, bis = *tmax;
        const double spanne = bis - von;
        // Example: data 0..100 and saved range 90..130 (span 40) give 60..100. A saved span of 150
        // is not below the data span of 100, so it gives 0..100.
        if (von < erster || bis > letzter) {
            bis = letzter;
            von = spanne < letzter - erster ? letzter - spanne : erster;
        }
        for (int g = 1; g <= chart.NumGroups(); ++g) {
            const auto ymin = Wert(s, QStringLiteral("Ymin%1").arg(g));
            const auto ymax = Wert(s, QStringLiteral("Ymax%1").arg(g));
            // A group is zoomed only when both of its Y values are stored; a value that is not a
            // number throws.
            if (ymin && ymax)
                fenster->Zoom(g, von, bis, AlsZahl(*ymin), AlsZahl(*ymax));
        }
    }

    if (const auto lcount = Wert(s, QStringLiteral("Lcount")); lcount && Numerisch(*lcount)) {
        const double anzahl = std::nearbyint(*Numerisch(*lcount));
        // 1..99 labels are read. A label is added only when its text is not empty and its group,
        // series and point are all numbers; the point may take the whole int32 range.
        if (anzahl >= 1 && anzahl <= 99) {
            for (int l = 1; l <= int(anzahl); ++l) {
                const auto text = Wert(s, QStringLiteral("Ltext%1").arg(l));
                const auto gruppe = Wert(s, QStringLiteral("Lgroup%1").arg(l));
                const auto serie = Wert(s, QStringLiteral("Lseries%1").arg(l));
                const auto punkt = Wert(s, QStringLiteral("Lpoint%1").arg(l));
                if (text && !text->isEmpty() && gruppe && Numerisch(*gruppe) && serie && Numerisch(*serie) && punkt
                    && Numerisch(*punkt))
                    chart.AddLabel(int(AlsGanzzahl(*gruppe)), int(AlsGanzzahl(*serie)),
                                   int32_t(AlsGanzzahl(*punkt, INT32_MAX)), *text);
            }
        }
    }
    fortschritt->SetzeWert(100);
}

} // namespace

int16_t AnsichtSchreiben(Hauptfenster& mdi, const QString& datei)
{
    Initialisierungsdatei ini;
    const double dpi = Dpi(mdi);
    // Matches kVersion, so this program reads back its own views.
    ini.Schreibe(kMDI, QStringLiteral("Version"), QStringLiteral("1.1"));
    const int zustand = Fensterzustand(mdi);
    ini.Schreibe(kMDI, QStringLiteral("State"), Nummer(zustand));
    // Placement is written only for a normal main window, as the reader applies it only then.
    if (zustand == 0)
        PlatzSchreiben(ini, kMDI, QRect(mdi.pos(), mdi.size()), dpi);

    const Fensterregister& reg = Register();
    std::map<int, int> sektionVonSlot;
    int n = 0;
    // Open instrument windows get consecutive section numbers from 1; sektionVonSlot maps each
    // slot to its section for the chart series.
    for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
        frm_QDX* fenster = Instrumentfenster(slot);
        if (!fenster)
            continue;
        sektionVonSlot[slot] = ++n;
        const QString s = QStringLiteral("QDX%1").arg(n);
        // Interface windows store their address and file windows their path; the reader chooses
        // between the two by whether Pfad is empty.
        if (fenster->Basisadresse() != 0)
            ini.Schreibe(s, QStringLiteral("Schnittstelle"), Nummer(fenster->Basisadresse()));
        else
            ini.Schreibe(s, QStringLiteral("Pfad"), fenster->Filename);
        ini.Schreibe(s, QStringLiteral("Index"), Nummer(n));
        ini.Schreibe(s, QStringLiteral("Tab"), Nummer(fenster->AktiverReiter()));
        ini.Schreibe(s, QStringLiteral("Daten"), Nummer(fenster->Datensaetze()));
        QMdiSubWindow* rahmen = Rahmen(fenster);
        PlatzSchreiben(ini, s, rahmen ? rahmen->geometry() : fenster->geometry(), dpi);
    }
    ini.Schreibe(kMDI, QStringLiteral("QDXZahl"), Nummer(n));
    ini.Schreibe(kMDI, QStringLiteral("Port"), Nummer(Zustand().ComPort));

    int m = 0;
    for (int16_t slot = 1; slot < reg.DiagrammAnzahlPlaetze(); ++slot) {
        if (frm_Diagramm* fenster = Diagrammfenster(slot))
            DiagrammSchreiben(ini, QStringLiteral("Diagramm%1").arg(++m), *fenster, sektionVonSlot, dpi);
    }
    ini.Schreibe(kMDI, QStringLiteral("DiagrammZahl"), Nummer(m));

    // The file is replaced only when the new one is complete.
    QString fehler;
    if (!ini.Speichern(datei, &fehler)) {
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(19),
                          Zustand().FehlerPraefix + QStringLiteral("75: ") + LadeText(1035) + QStringLiteral(" (")
                              + fehler + QLatin1Char(')'));
        // A failed save is reported with the system's error text and returns 75.
        return 75;
    }
    return kDateiErledigt;
}

int16_t AnsichtSpeichern(Hauptfenster& mdi)
{
    const auto datei = Dialoge().DateiSpeichern({LadeText(19), LadeText(404), QString()});
    // A cancelled file dialog returns kDateiAbgebrochen and writes nothing.
    return datei ? AnsichtSchreiben(mdi, *datei) : kDateiAbgebrochen;
}

bool AnsichtLesen(Hauptfenster& mdi, const QString& datei)
{
    const Initialisierungsdatei ini = Initialisierungsdatei::Laden(datei);
    const QString version = ini.Text(kMDI, QStringLiteral("Version"));
    const double v = FuehrenderWert(version);
    // A missing version, or one above 1.1, is refused before any window changes.
    if (version.isEmpty() || v > kVersion)
        return false;

    Ansichtleser leser(mdi, ini, float(v));
    leser.Hauptfensterlage();
    // When a window refuses to close, the result is still true: the view counts as handled and no
    // rejection message follows.
    if (!leser.AllesSchliessen())
        return true;
    leser.Schnittstelle();
    // At most 239 instrument sections are read; chart sections are limited only by int16 and by
    // the number of sections the file has.
    const int16_t instrumente = leser.Anzahl("QDXZahl", kMaxInstrumentslots);
    for (int16_t j = 1; j <= instrumente; ++j)
        leser.Instrumentfenster(j);
    leser.LeereSchliessen();
    const int16_t diagramme = leser.Anzahl("DiagrammZahl", INT16_MAX);
    for (int16_t m = 1; m <= diagramme; ++m)
        leser.Diagramm(m);
    return true;
}

int16_t AnsichtOeffnen(Hauptfenster& mdi, const QString& datei)
{
    // One view at a time: a second one would close the windows the first
    // is still filling.
    if (Zustand().AnsichtLaedt) {
        Dialoge().Signalton();
        return kDateiErledigt;
    }
    Merker laedt(Zustand().AnsichtLaedt);
    try {
        if (!AnsichtLesen(mdi, datei)) {
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(9), LadeText(724));
            // A refused view gets a warning and returns kAnsichtAbgelehnt.
            return kAnsichtAbgelehnt;
        }
        return kDateiErledigt;
    } catch (const Laufzeitfehler& fehler) {
        // Read errors such as 6 (overflow) and 13 (type) are shown with the error prefix unless
        // they carry the cancel number; the number is returned in every case.
        if (fehler.nummer != kFehlerAbgebrochen)
            Dialoge().Meldung(Meldungsart::Warnung, LadeText(18),
                              Zustand().FehlerPraefix + Nummer(fehler.nummer) + QStringLiteral(": ")
                                  + fehler.beschreibung);
        return int16_t(fehler.nummer);
    }
}

int16_t AnsichtOeffnen(Hauptfenster& mdi)
{
    const auto datei = Dialoge().DateiOeffnen({LadeText(18), LadeText(404), QString()});
    if (!datei)
        return kFehlerAbgebrochen;
    return AnsichtOeffnen(mdi, *datei);
}

} // namespace kovra
