/*
 * One window per QDX instrument slot, showing its device page, read-out records, data, comment,
 * alarm and calibration tabs. The constructor builds pages, then menus, then texts; Laden then
 * fills the window from the instrument, or, with base address 0, hides the instrument panels and
 * acts as a file window. The device object, the live recording, the refresh timer and the logger
 * read-out all feed the same data set m_daten and the slot's entry in Register(), whose
 * DatenGeaendert is -1 while unsaved and 0 once saved or emptied. Losing the instrument sets the
 * base address to 0 in both places, leaving a window that keeps its records.
 */
#include "instrument/frm_QDX.h"

#include "common/Dateiergebnis.h"
#include "state/Fensterregister.h"
#include "shell/Hauptfenster.h"
#include "shell/Kindmenues.h"
#include "shell/Menueleiste.h"
#include "common/Fehlertext.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "common/Dateiwahl.h"
#include "common/Hilfsfunktionen.h"
#include "data/BmdDatei.h"
#include "data/Export.h"
#include "data/frm_ConfigExport.h"
#include "publish/Veroeffentlichung.h"
#include "print/frm_Print.h"
#include "instrument/AlarmSeite.h"
#include "instrument/KalibrierSeite.h"
#include "instrument/DatenSeite.h"
#include "settings/Einstellungen.h"
#include "data/KommentarSeite.h"
#include "instrument/Wiederherstellung.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <tuple>

namespace kovra {
namespace {

// Tab indexes in the order SeitenBauen adds the six pages; setTabVisible, setCurrentIndex and the
// caption list in TexteSetzen all rely on it, so adding a page elsewhere shifts every later index.
enum Seite { SeiteGeraet = 0, SeiteAufzeichnungen, SeiteDaten, SeiteKommentar, SeiteAlarm, SeiteKalibrierung };

// A value label whose text the user can select and copy; the parent owns it.
QLabel* Wertlabel(QWidget* eltern, const char* name)
{
    auto* label = new QLabel(eltern);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A read-only table without selection or row headers; the records list turns row selection back on
// itself.
QTableWidget* Raster(QWidget* eltern, const char* name)
{
    auto* raster = new QTableWidget(eltern);
    raster->setObjectName(QLatin1String(name));
    raster->setEditTriggers(QAbstractItemView::NoEditTriggers);
    raster->setSelectionMode(QAbstractItemView::NoSelection);
    raster->verticalHeader()->hide();
    return raster;
}

} // namespace

// Pages must exist before the menus, because MenuesBauen puts the live actions into the toolbar
// LiveseiteBauen made, and TexteSetzen needs both tabs and actions.
frm_QDX::frm_QDX(Hauptfenster& mdi, int16_t slot, const QString& filename, QWidget* parent)
    : QWidget(parent), Filename(filename), m_mdi(mdi), m_slot(slot)
{
    setObjectName(QStringLiteral("frm_QDX"));
    setProperty("Tag", QString::number(slot));
    // A slot whose register entry holds base address 0 yields a window without instrument.
    m_geraet.Basisadresse = Register().QDXStatus[slot].Basisadresse;
    SeitenBauen();
    MenuesBauen();
    TexteSetzen();
    connect(&m_geraet, &QDXGeraet::anzeigeGeaendert, this, &frm_QDX::Anzeigen);
    // Once the device reports it stopped, the main window's toolbar action 8 and this window's
    // stop item are greyed out.
    connect(&m_geraet, &QDXGeraet::gestoppt, this, [this] {
        m_mdi.Werkzeugaktion(8)->setEnabled(false);
        m_menues->Aktion(QStringLiteral("mnu_MStop"))->setEnabled(false);
    });
    connect(&m_live, &Liveaufzeichnung::datensatzAngehaengt, this,
            [this](int16_t, int32_t datensatz) { DatensatzAngehaengt(datensatz); });
    connect(&m_live, &Liveaufzeichnung::zustandGeaendert, this, &frm_QDX::LiveAnzeigen);
    // Each refresh reading goes to the broker when this instrument's live values are published.
    connect(&m_auffrischung, &Liveauffrischung::abgelesen, this, [this](const QDXGeraet::Ablesung& a) {
        // With nothing being published there is no active publisher and the reading goes nowhere.
        if (Veroeffentlicher* v = AktiverVeroeffentlicher())
            v->AblesungVeroeffentlichen({m_geraet.IDNummer, m_geraet.Basisadresse, m_geraet.KanalNachkommastellen},
                                        m_geraet.KanalMessart, m_geraet.KanalEinheit, a.zeit, a.werte);
    });
    // Unlike InstrumentTrennen, this also switches off the main window's instrument buttons and
    // rechecks the interface.
    connect(&m_live, &Liveaufzeichnung::verloren, this, [this] {
        // The window stays with what was recorded, as a window without instrument.
        m_geraet.Basisadresse = 0;
        Register().QDXStatus[m_slot].Basisadresse = 0;
        m_auffrischung.SetzeSekunden(0);
        LiveAnzeigen();
        m_mdi.QDXButtonsAus();
        m_mdi.CheckSchnittstelle();
    });
}

void frm_QDX::SeitenBauen()
{
    auto* layout = new QVBoxLayout(this);
    m_typ = new QLabel(this);
    m_typ->setObjectName(QStringLiteral("lbl_Typ"));
    QFont fett = m_typ->font();
    fett.setBold(true);
    m_typ->setFont(fett);
    layout->addWidget(m_typ);

    m_register = new QTabWidget(this);
    m_register->setObjectName(QStringLiteral("Register"));
    // Tab captions stay whole; a narrow window scrolls its tabs and pages
    // rather than cutting them off (Tile makes windows narrow).
    m_register->tabBar()->setUsesScrollButtons(true);
    m_register->tabBar()->setElideMode(Qt::ElideNone);
    layout->addWidget(m_register);
    // The device page sits in a scroll area so a short window still reaches every group; sizeHint
    // makes up for the area's small offer.
    m_geraeteseite = new QScrollArea(m_register);
    m_geraeteseite->setFrameShape(QFrame::NoFrame);
    m_geraeteseite->setWidgetResizable(true);
    m_geraeteseite->setWidget(GeraeteseiteBauen());
    m_register->addTab(m_geraeteseite, QString());

    m_aufzeichnungsliste = Raster(m_register, "grd_Aufzeichnungen");
    m_aufzeichnungsliste->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_aufzeichnungsliste->setSelectionMode(QAbstractItemView::SingleSelection);
    m_aufzeichnungsliste->setColumnCount(5);
    m_aufzeichnungsliste->setHorizontalHeaderLabels(
        {LadeText(908), LadeText(907), LadeText(904), LadeText(905), LadeText(914)});
    connect(m_aufzeichnungsliste, &QTableWidget::cellDoubleClicked, this,
            [this](int zeile, int) { AufzeichnungGewaehlt(zeile); });
    m_register->addTab(m_aufzeichnungsliste, QString());
    m_datenSeite = new DatenSeite(m_register);
    connect(m_datenSeite, &DatenSeite::beschriftungGeaendert, this, &frm_QDX::DatenGeaendert);
    m_register->addTab(m_datenSeite, QString());
    m_kommentarSeite = new KommentarSeite(!Filename.isEmpty(), m_register);
    // Each edit of the comment is copied into the data set and marks it unsaved.
    connect(m_kommentarSeite, &KommentarSeite::kommentarGeaendert, this, [this] {
        m_daten.Kommentar = m_kommentarSeite->Kommentar();
        DatenGeaendert();
    });
    m_register->addTab(m_kommentarSeite, QString());
    m_alarmSeite = new AlarmSeite(m_geraet, m_register);
    m_register->addTab(m_alarmSeite, QString());
    auto* kalibrierung = new KalibrierSeite(m_geraet, m_register);
    // Only the table is kept; KalibrierseiteAnzeigen fills its columns whenever the device's
    // calibration page changes.
    m_kalibrierung = kalibrierung->Tabelle();
    m_register->addTab(kalibrierung, QString());

    // Both tabs stay hidden until Anzeigen or KalibrierseiteAnzeigen finds the instrument has
    // them.
    m_register->setTabVisible(SeiteAufzeichnungen, false);
    m_register->setTabVisible(SeiteKalibrierung, false);
    // The record list is read from the logger only when its tab is opened and no read-out runs;
    // the alarm page is rebuilt each time it is shown.
    connect(m_register, &QTabWidget::currentChanged, this, [this](int seite) {
        if (seite == SeiteAufzeichnungen && !m_auslesung.LeseAktiv)
            AufzeichnungslisteAnzeigen();
        if (seite == SeiteAlarm)
            m_alarmSeite->Aufbauen();
    });
    // The filter catches F5 on the tab widget to reread the record list.
    m_register->installEventFilter(this);
}

QWidget* frm_QDX::GeraeteseiteBauen()
{
    // Built without parent; setWidget in SeitenBauen hands it to the scroll area.
    auto* seite = new QWidget;
    auto* layout = new QVBoxLayout(seite);

    auto* messungen = new QGroupBox(seite);
    messungen->setObjectName(QStringLiteral("pic_Messungen"));
    auto* mLayout = new QVBoxLayout(messungen);
    m_messungen = Raster(messungen, "grd_Messungen");
    m_messungen->setColumnCount(3);
    m_messungen->horizontalHeader()->hide();
    m_messungen->horizontalHeader()->setStretchLastSection(true);
    m_messungen->setShowGrid(false);
    m_messungen->setFocusPolicy(Qt::NoFocus);
    mLayout->addWidget(m_messungen);
    m_aktualisieren = new QPushButton(messungen);
    m_aktualisieren->setObjectName(QStringLiteral("btn_Aktualisieren"));
    connect(m_aktualisieren, &QPushButton::clicked, this, [this] { m_geraet.LeseMesswerte(); });
    auto* auffrischen = new QHBoxLayout;
    auffrischen->addWidget(m_aktualisieren);
    auto* auffrischenText = new QLabel(messungen);
    auffrischenText->setObjectName(QStringLiteral("lbl_Auffrischen"));
    auffrischen->addWidget(auffrischenText);
    m_auffrischen = new QComboBox(messungen);
    m_auffrischen->setObjectName(QStringLiteral("cmb_Auffrischen"));
    m_auffrischen->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Each entry carries its seconds as data, 0 meaning off; TexteSetzen writes the captions from
    // that data.
    for (const int sekunden : Liveauffrischung::kStufen)
        m_auffrischen->addItem(QString(), sekunden);
    // activated fires on the user's choice only, not on the setCurrentIndex in LiveAnzeigen, so
    // only a real choice changes this window's refresh and the saved default.
    connect(m_auffrischen, &QComboBox::activated, this, [this](int index) {
        const int sekunden = m_auffrischen->itemData(index).toInt();
        m_auffrischung.SetzeSekunden(sekunden);
        Liveauffrischung::Speichern(sekunden);
    });
    auffrischen->addWidget(m_auffrischen);
    m_ablesezeit = Wertlabel(messungen, "lbl_Ablesezeit");
    auffrischen->addWidget(m_ablesezeit, 1);
    mLayout->addLayout(auffrischen);
    layout->addWidget(messungen);
    layout->addWidget(LiveseiteBauen(seite));

    m_echtzeit = new QGroupBox(seite);
    m_echtzeit->setObjectName(QStringLiteral("pic_Echtzeit"));
    auto* eLayout = new QHBoxLayout(m_echtzeit);
    m_uhrzeit = Wertlabel(m_echtzeit, "lbl_QDXZeit");
    // Wide enough for a full date and time, so the row does not jump as the clock text changes
    // length.
    m_uhrzeit->setMinimumWidth(m_uhrzeit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000, 00:00:00 MM")));
    eLayout->addWidget(m_uhrzeit, 1);
    m_gleichsetzen = new QPushButton(m_echtzeit);
    m_gleichsetzen->setObjectName(QStringLiteral("btn_Gleichsetzen"));
    connect(m_gleichsetzen, &QPushButton::clicked, this, [this] { m_geraet.UhrStellen(); });
    eLayout->addWidget(m_gleichsetzen);
    layout->addWidget(m_echtzeit);

    auto* logger = new QGroupBox(seite);
    logger->setObjectName(QStringLiteral("pic_Logger"));
    auto* lLayout = new QGridLayout(logger);
    m_zustand[0] = Wertlabel(logger, "lbl_LoggerZustand1");
    m_zustand[1] = Wertlabel(logger, "lbl_LoggerZustand2");
    lLayout->addWidget(m_zustand[0], 0, 0, 1, 2);
    lLayout->addWidget(m_zustand[1], 1, 0, 1, 2);
    // Adds a caption and a value label in one grid row and returns the caption; only the records
    // row keeps it, because Anzeigen hides that row as a whole.
    const auto zeile = [&](int reihe, const char* beschriftung, const char* wert, int text, QLabel*& ziel) {
        auto* b = new QLabel(LadeText(text), logger);
        b->setObjectName(QLatin1String(beschriftung));
        ziel = Wertlabel(logger, wert);
        lLayout->addWidget(b, reihe, 0);
        lLayout->addWidget(ziel, reihe, 1);
        return b;
    };
    m_cAufzeichnungen = zeile(2, "lbl_cAufzeichnungen", "lbl_Aufzeichnungen", 939, m_aufzeichnungen);
    zeile(3, "lbl_cDatensaetze", "lbl_Datensaetze", 907, m_datensaetze);
    zeile(4, "lbl_cStart", "lbl_Start", 904, m_start);
    zeile(5, "lbl_cStopp", "lbl_Stopp", 905, m_stopp);
    lLayout->setColumnStretch(1, 1);
    layout->addWidget(logger);
    layout->addStretch();
    return seite;
}

QWidget* frm_QDX::LiveseiteBauen(QWidget* eltern)
{
    m_liveRahmen = new QGroupBox(eltern);
    m_liveRahmen->setObjectName(QStringLiteral("pic_Live"));
    auto* layout = new QGridLayout(m_liveRahmen);
    auto* intervall = new QLabel(m_liveRahmen);
    intervall->setObjectName(QStringLiteral("lbl_LiveIntervall"));
    layout->addWidget(intervall, 0, 0);
    m_liveIntervall = new QSpinBox(m_liveRahmen);
    m_liveIntervall->setObjectName(QStringLiteral("txb_LiveIntervall"));
    // The spin box starts at the interval saved by the last start of a recording.
    m_liveIntervall->setRange(Liveaufzeichnung::kMinIntervall, Liveaufzeichnung::kMaxIntervall);
    m_liveIntervall->setSuffix(QStringLiteral(" s"));
    m_liveIntervall->setValue(Liveaufzeichnung::GespeichertesIntervall());
    layout->addWidget(m_liveIntervall, 0, 1);
    m_liveLeiste = new QToolBar(m_liveRahmen);
    m_liveLeiste->setObjectName(QStringLiteral("tlb_Live"));
    m_liveLeiste->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_liveLeiste->setIconSize(QSize(16, 16));
    // A row of its own: a narrow window must not fold its buttons away.
    layout->addWidget(m_liveLeiste, 1, 0, 1, 3);
    layout->setColumnStretch(2, 1);
    m_liveZustand = Wertlabel(m_liveRahmen, "lbl_LiveZustand");
    layout->addWidget(m_liveZustand, 2, 0, 1, 3);
    return m_liveRahmen;
}

void frm_QDX::MenuesBauen()
{
    m_menues = new Menueleiste(this);
    Dateibefehle datei;
    // Save, Save As, print and export go through Bewacht; closing does not.
    datei.speichern = Bewacht([this] { mnu_DSpeichern_Click(); });
    datei.speichernUnter = Bewacht([this] { DateiSpeichernUnter(); });
    datei.schliessen = [this] { Schliessen(); };
    datei.drucken = Bewacht([this] { mnu_DDrucken_Click(); });
    datei.exportieren = Bewacht([this] { mnu_DExport_Click(); });
    DateimenueBauen(*m_menues, m_mdi, datei);
    QMenu* geraet = GeraetemenueBauen(*m_menues, m_mdi, [this] { m_geraet.LoggerStore(); });
    geraet->addSeparator();
    // The same actions sit in the live panel's toolbar.
    const std::tuple<const char*, int, QStyle::StandardPixmap, std::function<void()>> live[] = {
        {"mnu_MLiveStart", 1606, QStyle::SP_MediaPlay, [this] { LiveStarten(); }},
        {"mnu_MLivePause", 1607, QStyle::SP_MediaPause, [this] { LivePausieren(); }},
        {"mnu_MLiveStop", 1609, QStyle::SP_MediaStop, [this] { LiveStoppen(); }},
    };
    // One QAction serves both the device menu and the live toolbar, so enabling or renaming it in
    // LiveAnzeigen changes both at once.
    for (const auto& [name, text, bild, aktion] : live) {
        QAction* punkt = m_menues->Punkt(geraet, QLatin1String(name), text, aktion);
        punkt->setIcon(style()->standardIcon(bild));
        m_liveLeiste->addAction(punkt);
    }
    QMenu* diagramm = m_menues->Menue(QStringLiteral("mnu_Diagramm"), 180);
    m_menues->Punkt(diagramm, QStringLiteral("mnu_DNeuesDiagramm"), 181,
                    [this] { m_mdi.Befehle().Ausfuehren(Befehle::Diagramm); });
    KonfigurationsmenueBauen(*m_menues, m_mdi, true);
    FenstermenueBauen(*m_menues, *m_mdi.Arbeitsflaeche());
    InfoBauen(*m_menues, m_mdi);
}

void frm_QDX::TexteSetzen()
{
    m_menues->TexteSetzen();
    // Captions by tab position, in Seite order: device, records, data, comment, alarm,
    // calibration; KalibrierseiteAnzeigen later replaces the last one with the page's own title.
    const std::array<int, 6> reiter = {933, 938, 931, 932, 935, 971};
    for (int i = 0; i < 6; ++i)
        m_register->setTabText(i, LadeText(reiter[i]));
    findChild<QGroupBox*>(QStringLiteral("pic_Messungen"))->setTitle(LadeText(900));
    m_echtzeit->setTitle(LadeText(901));
    findChild<QGroupBox*>(QStringLiteral("pic_Logger"))->setTitle(LadeText(902));
    m_aktualisieren->setText(LadeText(218));
    findChild<QLabel*>(QStringLiteral("lbl_Auffrischen"))->setText(LadeText(1600));
    for (int i = 0; i < m_auffrischen->count(); ++i) {
        const int sekunden = m_auffrischen->itemData(i).toInt();
        // For example an entry with data 0 reads as text 1601, any other as text 1602 with the
        // interval text filled in.
        m_auffrischen->setItemText(i, sekunden == 0 ? LadeText(1601)
                                                    : LadeText(1602).arg(IntervallText(sekunden).trimmed()));
    }
    m_liveRahmen->setTitle(LadeText(1605));
    findChild<QLabel*>(QStringLiteral("lbl_LiveIntervall"))->setText(LadeText(1610));
    // Toolbar buttons show the icon text, so it gets the menu text with its '&' mnemonic marks
    // removed.
    for (QAction* aktion : m_liveLeiste->actions())
        aktion->setIconText(aktion->text().remove(QLatin1Char('&')));
    m_gleichsetzen->setText(LadeText(214));
}

void frm_QDX::Laden()
{
    // Without instrument only the logger group stays, and the menus are set up straight away.
    if (m_geraet.Basisadresse == 0) {
        m_aktualisieren->hide();
        for (QWidget* w : {static_cast<QWidget*>(m_auffrischen), static_cast<QWidget*>(m_ablesezeit),
                           static_cast<QWidget*>(findChild<QLabel*>(QStringLiteral("lbl_Auffrischen")))})
            w->hide();
        m_echtzeit->hide();
        m_liveRahmen->hide();
        Aktiviert();
        return;
    }
    // The device gets the window title before loading.
    m_geraet.Titel = windowTitle();
    const bool geladen = m_geraet.Laden();
    if (geladen)
        m_auffrischung.SetzeSekunden(Liveauffrischung::GespeicherteSekunden());
    // A freshly loaded window has nothing unsaved.
    Register().QDXStatus[m_slot].DatenGeaendert = 0;
    KalibrierseiteAnzeigen();
    // A load that failed has told the user why; the clock would only say it again.
    if (geladen)
        m_geraet.LeseEchtzeit();
    Anzeigen();
    Aktiviert();
}

QSize frm_QDX::sizeHint() const
{
    // A scroll area offers a bounded hint of its page as it was when first
    // asked; the window wants the page's whole size as it is now.
    const QSize ganz = m_geraeteseite->widget()->sizeHint();
    const QSize angeboten = m_geraeteseite->sizeHint();
    // For example, a page that now wants 600 pixels high in an area that offered 400 adds 200 to
    // the window's own hint; a dimension where the page is smaller adds nothing, as expandedTo
    // clamps it at 0.
    return QWidget::sizeHint() + (ganz - angeboten).expandedTo(QSize(0, 0));
}

void frm_QDX::KalibrierseiteAnzeigen()
{
    // The tab is shown only when the device has a calibration page; its title and columns come
    // from it.
    const Kalibrierseite seite = m_geraet.Kalibrierung();
    m_register->setTabVisible(SeiteKalibrierung, seite.sichtbar);
    if (!seite.sichtbar)
        return;
    m_register->setTabText(SeiteKalibrierung, seite.titel);
    m_kalibrierung->setColumnCount(int(seite.spalten.size()));
    m_kalibrierung->setHorizontalHeaderLabels(seite.spalten);
    // The given widths fit the English headers; other languages may need more.
    for (int i = 0; i < seite.breitenTwips.size(); ++i)
        m_kalibrierung->setColumnWidth(i, std::max(seite.breitenTwips[i] * logicalDpiX() / 1440,
                                                   m_kalibrierung->horizontalHeader()->sectionSizeHint(i)));
}

void frm_QDX::Anzeigen()
{
    m_typ->setText(m_geraet.Typzeile());
    const auto& werte = m_geraet.Messwerte();
    // Rows follow the number of values; existing cells are reused, and new ones are created only
    // for added rows.
    m_messungen->setRowCount(int(werte.size()));
    for (int i = 0; i < int(werte.size()); ++i) {
        const std::array<QString, 3> zellen = {werte[i].nummer, werte[i].messart, werte[i].wert};
        for (int s = 0; s < 3; ++s) {
            auto* item = m_messungen->item(i, s);
            if (!item) {
                item = new QTableWidgetItem;
                m_messungen->setItem(i, s, item);
            }
            item->setText(zellen[s]);
            if (s == 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
    }
    m_messungen->resizeColumnsToContents();
    // The value column gets 24 pixels more than its content, and at least 140.
    m_messungen->setColumnWidth(2, std::max(m_messungen->columnWidth(2) + 24, 140));
    // Height is the sum of rows plus 4 for the frame, e.g. 3 rows of 30 give 94, and at least 24
    // with no rows; the fixed height lets the page grow instead of the table scrolling.
    int hoehe = 4;
    for (int i = 0; i < m_messungen->rowCount(); ++i)
        hoehe += m_messungen->rowHeight(i);
    m_messungen->setFixedHeight(std::max(hoehe, 24));

    m_ablesezeit->setText(m_geraet.Ablesezeit());
    const auto& uhr = m_geraet.Uhr();
    m_echtzeit->setVisible(uhr.sichtbar);
    m_uhrzeit->setText(uhr.zeit);
    m_gleichsetzen->setVisible(uhr.setzenSichtbar);

    const auto& logger = m_geraet.Logger();
    m_zustand[0]->setText(logger.zustand);
    m_zustand[1]->setText(logger.modus);
    // The mode line shows only when the logger reports a mode.
    m_zustand[1]->setVisible(!logger.modus.isEmpty());
    m_cAufzeichnungen->setVisible(logger.aufzeichnungenSichtbar);
    m_aufzeichnungen->setVisible(logger.aufzeichnungenSichtbar);
    m_aufzeichnungen->setText(logger.aufzeichnungen);
    m_datensaetze->setText(logger.datensaetze);
    m_start->setText(logger.start);
    m_stopp->setText(logger.stopp);
    m_register->setTabVisible(SeiteAufzeichnungen, logger.aufzeichnungsregisterSichtbar);
}

QString frm_QDX::DatenKommentar() const
{
    // Trailing blanks are cut for printing; Exportieren uses the comment untouched.
    QString text = m_kommentarSeite->Kommentar();
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void frm_QDX::DatenGeaendert()
{
    // -1 marks unsaved; the rest of the code only tests it against 0.
    Register().QDXStatus[m_slot].DatenGeaendert = -1;
    CheckMenues();
}

void frm_QDX::DatenAnzeigen()
{
    // The window keeps the size its user gave it; the table scrolls.
    m_datenSeite->Anzeigen(m_datenVorhanden ? &m_daten : nullptr);
}

void frm_QDX::LeseLoggerspeicher(int16_t nr)
{
    // The read-out replaces the data set the recording appends to.
    m_live.Stoppen();
    // Whether data are already there is passed on; the result decides what the window takes over.
    const Loggerauslesung::Ergebnis ergebnis = m_auslesung.LeseLoggerspeicher(nr, m_datenVorhanden);
    // After a read or an emptied logger, the recording is told Abgeben.
    if (ergebnis == Loggerauslesung::Ergebnis::Gelesen || ergebnis == Loggerauslesung::Ergebnis::Geleert)
        m_live.Abgeben();
    // A good read takes the comment as the comment page leaves it, refreshes diagrams and table,
    // notes an incomplete read, marks the set unsaved and opens the data tab.
    if (ergebnis == Loggerauslesung::Ergebnis::Gelesen) {
        m_kommentarSeite->NachAuslesung();
        m_daten.Kommentar = m_kommentarSeite->Kommentar();
        m_datenVorhanden = true;
        DiagrammeAktualisieren();
        DatenAnzeigen();
        m_datenSeite->SetzeHinweis(m_auslesung.Unvollstaendig());
        Register().QDXStatus[m_slot].DatenGeaendert = -1;
        m_register->setCurrentIndex(SeiteDaten);
        // A completed read-out goes to the broker when this instrument's are published.
        if (Veroeffentlicher* v = AktiverVeroeffentlicher())
            v->AuslesungVeroeffentlichen({m_geraet.IDNummer, m_geraet.Basisadresse}, m_daten, m_geraet.Titel);
    } else if (ergebnis == Loggerauslesung::Ergebnis::Geleert) {
        // The emptied set has no captions left for the next read-out to keep.
        m_datenVorhanden = false;
        DatenAnzeigen();
        m_datenSeite->SetzeHinweis(QString());
        Register().QDXStatus[m_slot].DatenGeaendert = 0;
    }
    // Every result, including a failed or cancelled one, refreshes the device page and the menus.
    Anzeigen();
    Aktiviert();
}

void frm_QDX::AufzeichnungslisteAnzeigen()
{
    // The list is a reference into the read-out; cells are replaced with fresh items on each call.
    const auto& liste = m_auslesung.AufzeichnungslisteLesen();
    m_aufzeichnungsliste->setRowCount(int(liste.size()));
    for (int i = 0; i < int(liste.size()); ++i) {
        const auto& z = liste[std::size_t(i)];
        const std::array<QString, 5> zellen = {z.nummer, z.datensaetze, z.erster, z.letzter, z.intervall};
        for (int s = 0; s < 5; ++s)
            m_aufzeichnungsliste->setItem(i, s, new QTableWidgetItem(zellen[s]));
    }
    m_aufzeichnungsliste->resizeColumnsToContents();
    // The row of the record the data came from is selected only when that index is still inside
    // the list.
    if (m_geraet.DatenAusAufzeichnung && m_geraet.GeleseneAufzeichnung < int(liste.size()))
        m_aufzeichnungsliste->selectRow(m_geraet.GeleseneAufzeichnung);
}

void frm_QDX::AufzeichnungGewaehlt(int zeile)
{
    if (zeile < 0 || zeile >= m_aufzeichnungsliste->rowCount())
        return;
    Merker auslesen(Zustand().AuslesenAktiv);
    quorlink::Austauschblock block;
    // A failing state query is shown but does not stop the read; a logger reporting state 1 is
    // stopped only when the user agrees, and No ends here.
    const int16_t rc = quorlink::QLTransmit(m_geraet.Basisadresse, quorlink::F_LoggerZustand, block);
    if (rc < 0) {
        Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), FehlerText(rc));
    } else if (block.RInt() == 1) {
        if (Dialoge().Meldung(Meldungsart::Frage, LadeText(313), LadeText(720), Knoepfe::JaNein) != Antwort::Ja)
            return;
        m_geraet.LoggerStop();
    }
    Warten(0.1f);
    // Unsaved data: Yes reads only after Save As finished, No reads and drops them, Cancel reads
    // nothing.
    if (Register().QDXStatus[m_slot].DatenGeaendert) {
        const Antwort a = Dialoge().Meldung(Meldungsart::Frage, windowTitle() + QStringLiteral(": ") + LadeText(313),
                                            Speicherfrage(), Knoepfe::JaNeinAbbrechen);
        if (a == Antwort::Ja && DateiSpeichernUnter() == kDateiErledigt)
            LeseLoggerspeicher(int16_t(zeile));
        else if (a == Antwort::Nein)
            LeseLoggerspeicher(int16_t(zeile));
    } else {
        LeseLoggerspeicher(int16_t(zeile));
    }
    // The port is closed again unless the interface was open before.
    if (!Zustand().SchnittstelleOffen)
        quorlink::QLCloseCom();
}

bool frm_QDX::DateiLesen(const QString& datei)
{
    bmd::Leseergebnis ergebnis;
    {
        Sanduhrzeit sanduhr;
        auto fortschritt = Dialoge().ZeigeFortschritt(LadeText(30) + QStringLiteral(": ") + datei);
        ergebnis = bmd::Lesen(datei, [&](int prozent) { fortschritt->SetzeWert(prozent); });
    }
    if (ergebnis.fehler == bmd::Lesefehler::UnbekanntesFormat) {
        Dialoge().Meldung(Meldungsart::Warnung, LadeText(9), LadeText(724));
        return false;
    }
    if (ergebnis.fehler == bmd::Lesefehler::Beschaedigt) {
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(21),
                          Zustand().FehlerPraefix + QString::number(ergebnis.nummer) + QStringLiteral(": ")
                              + ergebnis.beschreibung);
        return false;
    }
    // On success the device description, the data, the comment and the cycle settings all come
    // from the file.
    m_geraet.SetzeBeschreibung(ergebnis.inhalt.geraet);
    m_daten = std::move(ergebnis.inhalt.daten);
    m_daten.Kommentar = ergebnis.inhalt.kommentar;
    m_geraet.LoggerZyklisch = m_daten.DatenZyklisch;
    m_geraet.LoggerZykluszeit = m_daten.DatenZykluszeit;
    m_kommentarSeite->SetzeKommentar(ergebnis.inhalt.kommentar);
    m_datenVorhanden = true;
    // A file window has no logger, clock or live panel to show.
    findChild<QGroupBox*>(QStringLiteral("pic_Logger"))->hide();
    m_echtzeit->hide();
    m_liveRahmen->hide();
    Anzeigen();
    DatenAnzeigen();
    Register().QDXStatus[m_slot].DatenGeaendert = 0;
    m_register->setCurrentIndex(SeiteDaten);
    Aktiviert();
    return true;
}

int16_t frm_QDX::DateiSpeichern(const QString& datei)
{
    bmd::Schreibergebnis ergebnis;
    {
        Sanduhrzeit sanduhr;
        auto fortschritt = Dialoge().ZeigeFortschritt(LadeText(24));
        ergebnis = bmd::Schreiben(datei, m_geraet.Beschreibung(m_daten.Geraetekanaele), m_daten,
                                  m_kommentarSeite->Kommentar(), [&](int prozent) { fortschritt->SetzeWert(prozent); });
    }
    if (ergebnis.nummer != 0) {
        // The previous file is untouched and the data set stays unsaved.
        Dialoge().Meldung(Meldungsart::Fehler, LadeText(6),
                          Zustand().FehlerPraefix + QString::number(ergebnis.nummer) + QStringLiteral(": ")
                              + ergebnis.beschreibung);
        return int16_t(ergebnis.nummer);
    }
    // A successful write clears the unsaved mark, makes the file this window's file and adds it to
    // the recent list.
    Register().QDXStatus[m_slot].DatenGeaendert = 0;
    Filename = datei;
    // A finished recording is safe in its file now.
    if (!m_live.Aktiv())
        m_live.Verwerfen();
    Einstellungen::LetzteDateiHinzufuegen(datei);
    m_mdi.LetzteDateienAktualisieren();
    CheckMenues();
    return kDateiErledigt;
}

int16_t frm_QDX::DateiSpeichernUnter()
{
    // A file window proposes its own file name, an instrument window one built from its title and
    // today's date.
    const bool dateifenster = m_geraet.Basisadresse == 0;
    for (;;) {
        const auto datei = Dialoge().DateiSpeichern(
            {LadeText(6), LadeText(403),
             dateifenster ? Filename : Dateivorschlag(windowTitle(), QDate::currentDate(), QStringLiteral("bmd"))});
        if (!datei)
            return kDateiAbgebrochen;
        // Another window showing this file would later overwrite it with its own data.
        bool belegt = false;
        const Fensterregister& reg = Register();
        // Slots count from 1; only other file windows in use showing this very file make it taken,
        // and the dialog then asks again.
        for (int16_t slot = 1; slot < reg.QDXAnzahlPlaetze(); ++slot) {
            const auto* anderes = dynamic_cast<const frm_QDX*>(reg.QDXFenster[slot]);
            if (slot != m_slot && anderes && reg.QDXInBenutzung(slot) && anderes->Basisadresse() == 0
                && anderes->Filename == *datei)
                belegt = true;
        }
        if (belegt) {
            Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), LadeText(728));
            continue;
        }
        const int16_t ergebnis = DateiSpeichern(*datei);
        // Only a file window takes the new name as its title.
        if (ergebnis == 0 && dateifenster)
            setWindowTitle(Dateifenstertitel(*datei));
        return ergebnis;
    }
}

void frm_QDX::mnu_DExport_Click()
{
    frm_ConfigExport dialog(this);
    dialog.setWindowTitle(LadeText(5) + QStringLiteral(": ") + windowTitle());
    dialog.exec();
    // The export runs only when the dialog was confirmed.
    if (dialog.ExportBestaetigt())
        Exportieren();
}

void frm_QDX::Exportieren()
{
    // The comment as it is, trailing blanks and all, as the command line exports it.
    DateiExportieren(windowTitle(), m_geraet.Beschreibung(m_daten.Geraetekanaele), m_daten,
                     m_kommentarSeite->Kommentar());
}

void frm_QDX::mnu_DDrucken_Click()
{
    // Printing uses the comment without trailing blanks.
    const Druckquelle quelle{windowTitle(),
                             DatenKommentar(),
                             true,
                             m_geraet.IDNummer,
                             m_geraet.P_LoggerTyp,
                             m_geraet.P_ProgVersion,
                             DatenAnzeigebereich(m_geraet, m_daten)};
    frm_Print dialog(1, quelle, &m_daten, this);
    dialog.setWindowTitle(LadeText(4) + QStringLiteral(": ") + windowTitle());
    dialog.exec();
}

int frm_QDX::AktiverReiter() const
{
    return m_register->currentIndex();
}

void frm_QDX::ReiterWaehlen(int reiter)
{
    m_register->setCurrentIndex(reiter);
}

void frm_QDX::mnu_DSpeichern_Click()
{
    // Saving is ignored while a read-out is active.
    if (Zustand().AuslesenAktiv)
        return;
    // An instrument window without file asks for a name; any other window writes to Filename.
    if (m_geraet.Basisadresse != 0 && Filename.isEmpty())
        DateiSpeichernUnter();
    else
        DateiSpeichern(Filename);
}

bool frm_QDX::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == m_register && ereignis->type() == QEvent::KeyPress) {
        auto* taste = static_cast<QKeyEvent*>(ereignis);
        // Only plain F5 on the records tab, outside a read-out, marks the cached list invalid and
        // rereads it; the key is then consumed.
        if (taste->key() == Qt::Key_F5 && taste->modifiers() == Qt::NoModifier
            && m_register->currentIndex() == SeiteAufzeichnungen && !m_auslesung.LeseAktiv) {
            m_geraet.AufzeichnungslisteGueltig = false;
            AufzeichnungslisteAnzeigen();
            return true;
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void frm_QDX::Aktiviert()
{
    // The active form is always this slot; the active instrument becomes it only with a base
    // address above 0.
    Zustand().QDX_IsActiveForm = m_slot;
    if (m_geraet.Basisadresse <= 0)
        m_mdi.QDXButtonsAus();
    else
        Zustand().QDX_Aktiv = m_slot;
    // Toolbar action 3 follows whether the data set has any records.
    m_mdi.Werkzeugaktion(3)->setEnabled(m_daten.Datensaetze() > 0);
    m_mdi.MenueleisteZeigen(m_menues);
    CheckMenues();
    m_mdi.CheckSchnittstelle();
}

void frm_QDX::CheckMenues()
{
    m_mdi.CheckMDIMenues();
    WerkzeugleisteSpiegeln(*m_menues, m_mdi);
    const bool geaendert = Register().QDXStatus[m_slot].DatenGeaendert != 0;
    const bool daten = m_daten.Datensaetze() > 0;
    // Save needs unsaved records; Save As needs records, or a file window; print and export need
    // records.
    m_menues->Aktion(QStringLiteral("mnu_DSpeichern"))->setEnabled(geaendert && daten);
    m_mdi.Werkzeugaktion(2)->setEnabled(geaendert && daten);
    m_menues->Aktion(QStringLiteral("mnu_DSpeichernUnter"))->setEnabled(daten || m_geraet.Basisadresse == 0);
    m_menues->Aktion(QStringLiteral("mnu_DDrucken"))->setEnabled(daten);
    m_menues->Aktion(QStringLiteral("mnu_DExport"))->setEnabled(daten);
    LiveAnzeigen();
}

void frm_QDX::Schliessen()
{
    // Closing the MDI frame closes the window with it; a window outside the workspace closes
    // itself.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

QString frm_QDX::Speicherfrage() const
{
    // A note on an incomplete read-out, when there is one, comes before the save question.
    const QString teil = m_auslesung.Unvollstaendig();
    return teil.isEmpty() ? LadeText(722) : teil + QLatin1Char('\n') + LadeText(722);
}

bool frm_QDX::UngesicherteDatenAnbieten(bool* gespeichert)
{
    // Returns true when the caller may go on: nothing unsaved, No, or Yes with a finished save;
    // Cancel or a failed or cancelled save return false.
    if (Register().QDXStatus[m_slot].DatenGeaendert == 0)
        return true;
    const Antwort antwort = Dialoge().Meldung(Meldungsart::Frage, windowTitle(), Speicherfrage(),
                                              Knoepfe::JaNeinAbbrechen);
    if (antwort == Antwort::Ja) {
        // Data without a file yet (a window whose instrument was lost) are
        // saved under a name asked for, as an instrument's are.
        const int16_t ergebnis = m_geraet.Basisadresse != 0 || Filename.isEmpty() ? DateiSpeichernUnter()
                                                                                  : DateiSpeichern(Filename);
        if (ergebnis != kDateiErledigt)
            return false;
        if (gespeichert)
            *gespeichert = true;
    }
    return antwort == Antwort::Ja || antwort == Antwort::Nein;
}

void frm_QDX::closeEvent(QCloseEvent* event)
{
    // The second close, from the MDI frame after this one, passes straight through.
    if (m_geschlossen) {
        event->accept();
        return;
    }
    // A running read-out still fills the data set and the diagrams' series:
    // the window and its slot stay until it ends.
    if (m_auslesung.LeseAktiv) {
        Dialoge().Signalton();
        event->ignore();
        return;
    }
    bool gespeichert = false;
    // Cancel keeps the window; gespeichert tells whether the user saved.
    if (!UngesicherteDatenAnbieten(&gespeichert)) {
        // Kept open after its instrument was lost: it has none any more, so
        // the poll leaves it alone and the question comes only when the user
        // closes the window again.
        if (m_verloren)
            InstrumentTrennen();
        event->ignore();
        return;
    }
    // A window that was saved counts as one without instrument from here on.
    if (gespeichert)
        m_geraet.Basisadresse = 0;
    m_geschlossen = true;
    // Saved or given up: the recording and its recovery file end here.
    m_live.Stoppen();
    m_live.Verwerfen();
    m_auffrischung.SetzeSekunden(0);
    Zustand().QDX_Aktiv = 0;
    Zustand().QDX_IsActiveForm = 0;
    m_mdi.Werkzeugaktion(3)->setEnabled(false);
    // Emitted while the slot is still registered; QDXFreigeben comes after.
    emit schliesst();
    Register().QDXFreigeben(m_slot);
    // Toolbar actions 15 and 13 and the instrument buttons are set as for no active instrument
    // window.
    m_mdi.Werkzeugaktion(15)->setEnabled(true);
    m_mdi.Werkzeugaktion(13)->setEnabled(false);
    m_mdi.QDXButtonsAus();
    m_mdi.CheckSchnittstelle();
    m_mdi.KindSchliesst(this);
    event->accept();
}

} // namespace kovra

namespace kovra {

bool frm_QDX::LeseEchtzeit()
{
    // Returns false only when the instrument is gone and nothing was recorded, so the caller
    // closes the window.
    if (m_geraet.LeseEchtzeit())
        return true;
    if (!m_live.Aktiv() && m_live.Aufgenommen() == 0) {
        // The poll closes the window now, asking once to save.
        m_verloren = true;
        return false;
    }
    // A lost instrument that was recorded keeps its window and its records.
    m_live.Stoppen();
    // The warning names how many records were taken before the loss.
    Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), LadeText(1615).arg(m_live.Aufgenommen()));
    InstrumentTrennen();
    return true;
}

void frm_QDX::InstrumentTrennen()
{
    // The same steps as the recording's loss handler, without the main window's buttons and
    // interface check.
    m_geraet.Basisadresse = 0;
    Register().QDXStatus[m_slot].Basisadresse = 0;
    m_auffrischung.SetzeSekunden(0);
    LiveAnzeigen();
}

void frm_QDX::LiveStarten()
{
    // Nothing starts during a read-out or without instrument; a paused recording is resumed
    // instead of restarted.
    if (Zustand().AuslesenAktiv || m_geraet.Basisadresse == 0)
        return;
    if (m_live.Status() == Liveaufzeichnung::Zustand::Pausiert) {
        m_live.Fortsetzen();
        return;
    }
    // A running recording is left alone, and a new one starts only once unsaved data were saved or
    // given up.
    if (m_live.Aktiv() || !UngesicherteDatenAnbieten())
        return;
    // The previous recovery file goes before the new one is named; m_liveNummer counts recordings
    // in this window, the first being 1.
    m_live.Verwerfen();
    m_live.SetzeIntervall(m_liveIntervall->value());
    Liveaufzeichnung::SpeichereIntervall(m_liveIntervall->value());
    m_live.SetzeWiederherstellungsdatei(Wiederherstellungsdatei(m_geraet.Basisadresse, ++m_liveNummer));
    // A new data set: it has no file yet and shows in the table from its first record.
    Filename.clear();
    m_datenVorhanden = false;
    DatenAnzeigen();
    m_datenSeite->SetzeHinweis(QString());
    m_live.Starten();
}

void frm_QDX::LivePausieren()
{
    if (m_live.Status() == Liveaufzeichnung::Zustand::Pausiert)
        m_live.Fortsetzen();
    else
        m_live.Pausieren();
}

void frm_QDX::LiveStoppen()
{
    m_live.Stoppen();
}

void frm_QDX::DatensatzAngehaengt(int32_t datensatz)
{
    // Every record marks the set unsaved; the first one after an empty set shows the table and
    // updates the menus, later ones only extend it.
    Register().QDXStatus[m_slot].DatenGeaendert = -1;
    if (!m_datenVorhanden) {
        m_datenVorhanden = true;
        DatenAnzeigen();
        CheckMenues();
    } else {
        m_datenSeite->Fortsetzen();
    }
    // The first record replaces what diagrams showed of this window before.
    if (datensatz == 1)
        DiagrammeAktualisieren();
    else
        emit datensaetzeAngehaengt(datensatz);
    // Each recorded record goes to the broker when this instrument's live values are published.
    if (Veroeffentlicher* v = AktiverVeroeffentlicher())
        v->DatensatzVeroeffentlichen({m_geraet.IDNummer, m_geraet.Basisadresse, m_geraet.KanalNachkommastellen},
                                     m_daten, datensatz, m_live.LetzterVersatz());
    // The status line shows the recording's state after each record.
    m_liveZustand->setText(m_live.Statuszeile());
}

void frm_QDX::LiveAnzeigen()
{
    const bool live = m_geraet.Basisadresse != 0;
    const auto zustand = m_live.Status();
    // The live panel shows in a window without file, with an instrument, or once anything was
    // recorded.
    m_liveRahmen->setVisible(Filename.isEmpty() || live || m_live.Aufgenommen() > 0);
    if (QAction* a = m_menues->Aktion(QStringLiteral("mnu_MLiveStart")))
        a->setEnabled(live && zustand != Liveaufzeichnung::Zustand::Laeuft);
    if (QAction* a = m_menues->Aktion(QStringLiteral("mnu_MLivePause"))) {
        a->setEnabled(live && zustand != Liveaufzeichnung::Zustand::Aus);
        // The pause action reads as text 1608 while paused and as text 1607 otherwise, with a
        // matching toolbar caption.
        a->setText(LadeText(zustand == Liveaufzeichnung::Zustand::Pausiert ? 1608 : 1607));
        a->setIconText(a->text().remove(QLatin1Char('&')));
    }
    if (QAction* a = m_menues->Aktion(QStringLiteral("mnu_MLiveStop")))
        a->setEnabled(zustand != Liveaufzeichnung::Zustand::Aus);
    // The interval can change only while no recording runs and an instrument is there.
    m_liveIntervall->setEnabled(zustand == Liveaufzeichnung::Zustand::Aus && live);
    m_liveZustand->setText(m_live.Statuszeile());
    const int index = m_auffrischen->findData(m_auffrischung.Sekunden());
    // A rate not among the entries shows as the first entry.
    m_auffrischen->setCurrentIndex(index >= 0 ? index : 0);
    m_auffrischen->setEnabled(live);
}

} // namespace kovra
