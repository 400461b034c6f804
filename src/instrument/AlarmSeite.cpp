/*
 * Shows the alarm tab from the records of the Alarme object and passes the user's changes back to
 * it. Each panel is a grid of labels, boxes and checkboxes, placed at a fixed vertical step in a
 * scrolling area and filled from that panel's Alarme record. Checkbox clicks go straight to
 * Alarme. Text boxes write through the event filter, on Enter or when focus leaves them.
 * m_schreibt blocks writes during a rebuild and while a write is running, so focus moves caused by
 * message boxes or by deleting boxes are not taken as input. After each write the panel is shown
 * again and the focus goes where Alarme asks.
 */
#include "instrument/AlarmSeite.h"

#include "common/Hilfsfunktionen.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovra {
namespace {

// The vertical step per panel, turned into pixels with the widget's vertical DPI.
constexpr double kPanelabstandTwips = 1800;

// Example: Name("txb_MaxAlarm", 3) gives "txb_MaxAlarm(3)", so every element of every panel has
// its own object name.
QString Name(const char* element, int p)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(element)).arg(p);
}

} // namespace

// Panels are children of m_flaeche and are placed by setGeometry rather than by a layout, so the
// minimum size of m_flaeche is what lets the scroll area scroll.
AlarmSeite::AlarmSeite(const QDXGeraet& geraet, QWidget* parent) : QWidget(parent), m_alarme(geraet)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    m_flaeche = new QWidget(rollen);
    m_flaeche->setObjectName(QStringLiteral("pic_Alarme"));
    rollen->setWidget(m_flaeche);
    layout->addWidget(rollen);
    // Panel 1 is there from the start; it carries the page's notes.
    m_panels.push_back(PanelErzeugen(1));
    m_panels[0].rahmen->hide();
}

AlarmSeite::Elemente AlarmSeite::PanelErzeugen(int p)
{
    Elemente e;
    e.rahmen = new QWidget(m_flaeche);
    e.rahmen->setObjectName(Name("pic_Alarm", p));
    auto* g = new QGridLayout(e.rahmen);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(2);
    const auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, e.rahmen);
        l->setObjectName(Name(name, p));
        return l;
    };
    const auto box = [&](const char* name) {
        auto* t = new QLineEdit(e.rahmen);
        t->setObjectName(Name(name, p));
        // A box is at most as wide as "-00000.0000" plus 12 pixels.
        t->setMaximumWidth(t->fontMetrics().horizontalAdvance(QStringLiteral("-00000.0000")) + 12);
        t->setAlignment(Qt::AlignRight);
        // This filter is how eventFilter learns of Enter and of lost focus in each box.
        t->installEventFilter(this);
        return t;
    };
    e.titel = label("lbl_AlarmKanal", QString());
    QFont fett = e.titel->font();
    fett.setBold(true);
    e.titel->setFont(fett);
    e.an = new QCheckBox(LadeText(965), e.rahmen);
    e.an->setObjectName(Name("chk_AlarmAn", p));
    e.maxLabel = label("lbl_AlarmMax", LadeText(966));
    e.max = box("txb_MaxAlarm");
    e.einheit1 = label("lbl_Unit1", QString());
    e.minLabel = label("lbl_AlarmMin", LadeText(967));
    e.min = box("txb_MinAlarm");
    e.einheit2 = label("lbl_Unit2", QString());
    e.verzLabel = label("lbl_AlarmDelay", LadeText(968));
    e.verz = box("txb_AlarmDelay");
    e.minute = label("lbl_minute", QStringLiteral("min"));
    e.hupeLabel = label("lbl_AlarmHupe", LadeText(969));
    e.hupe = new QCheckBox(e.rahmen);
    e.hupe->setObjectName(Name("chk_AlarmHupe", p));

    g->addWidget(e.titel, 0, 0, 1, 8);
    g->addWidget(e.an, 1, 0);
    g->addWidget(e.maxLabel, 1, 1);
    g->addWidget(e.max, 1, 2);
    g->addWidget(e.einheit1, 1, 3);
    g->addWidget(e.verzLabel, 1, 4);
    g->addWidget(e.verz, 1, 5);
    g->addWidget(e.minute, 1, 6);
    g->addWidget(e.minLabel, 2, 1);
    g->addWidget(e.min, 2, 2);
    g->addWidget(e.einheit2, 2, 3);
    g->addWidget(e.hupeLabel, 2, 4);
    g->addWidget(e.hupe, 2, 5);
    // Panels without a switch keep their boxes where the others have them.
    g->setColumnMinimumWidth(0, e.an->sizeHint().width());
    g->setColumnStretch(7, 1);
    g->setRowStretch(3, 1);

    // Both checkboxes show the panel again afterwards, because Alarme may have read the panel
    // anew.
    connect(e.an, &QCheckBox::clicked, this, [this, p](bool an) {
        m_alarme.AlarmAnGeklickt(p, an);
        PanelZeigen(p);
    });
    connect(e.hupe, &QCheckBox::clicked, this, [this, p](bool an) {
        m_alarme.HupeGeklickt(p, an);
        PanelZeigen(p);
    });

    const int abstand = qRound(TwipsZuPixel(kPanelabstandTwips, logicalDpiY()));
    // Example: with a step of 120 pixels, panel 3 starts at y = 240 and is 116 pixels high.
    e.rahmen->setGeometry(0, (p - 1) * abstand, e.rahmen->sizeHint().width(), abstand - 4);
    // The area grows to p steps and to the widest panel; its width never shrinks here.
    m_flaeche->setMinimumSize(std::max(m_flaeche->minimumWidth(), e.rahmen->width()), p * abstand);
    return e;
}

void AlarmSeite::Aufbauen()
{
    // Boxes that go away lose their focus; that is no input.
    m_schreibt = true;
    // Panel 1 is kept and reused, and every other frame is deleted along with its child widgets.
    for (std::size_t i = 1; i < m_panels.size(); ++i)
        delete m_panels[i].rahmen;
    m_panels.resize(1);
    // The height goes back to one step before the new panels raise it again.
    m_flaeche->setMinimumHeight(qRound(TwipsZuPixel(kPanelabstandTwips, logicalDpiY())));
    m_alarme.AlarmSeiteAufbauen();
    for (int p = 2; p <= m_alarme.AlarmPanelzahl(); ++p)
        m_panels.push_back(PanelErzeugen(p));
    // Panel 1 is shown even when Alarme has no panel, since it may carry the page's note.
    PanelZeigen(1);
    for (int p = 2; p <= m_alarme.AlarmPanelzahl(); ++p)
        PanelZeigen(p);
    m_schreibt = false;
}

void AlarmSeite::PanelZeigen(int p)
{
    Elemente& e = m_panels.at(std::size_t(p - 1));
    // A panel that Alarme does not have, or has not marked gezeigt, is filled from a
    // default-constructed Panel instead.
    const bool vorhanden = p <= m_alarme.AlarmPanelzahl() && m_alarme.PanelAnzeige(p).gezeigt;
    const Alarme::Panel leer;
    const Alarme::Panel& a = vorhanden ? m_alarme.PanelAnzeige(p) : leer;

    e.an->setVisible(a.schalterSichtbar);
    e.an->setEnabled(a.schalterAktiv);
    e.an->setChecked(a.schalterAn);
    for (QWidget* w :
         {static_cast<QWidget*>(e.maxLabel), static_cast<QWidget*>(e.max), static_cast<QWidget*>(e.einheit1)})
        w->setVisible(a.maxSichtbar);
    e.max->setEnabled(a.maxAktiv);
    e.max->setText(a.maxText);
    e.einheit1->setText(a.maxEinheit);
    for (QWidget* w :
         {static_cast<QWidget*>(e.minLabel), static_cast<QWidget*>(e.min), static_cast<QWidget*>(e.einheit2)})
        w->setVisible(a.minSichtbar);
    e.min->setEnabled(a.minAktiv);
    e.min->setText(a.minText);
    e.einheit2->setText(a.minEinheit);
    for (QWidget* w :
         {static_cast<QWidget*>(e.verzLabel), static_cast<QWidget*>(e.verz), static_cast<QWidget*>(e.minute)})
        w->setVisible(a.verzoegerungSichtbar);
    e.verz->setEnabled(a.verzoegerungAktiv);
    e.verz->setText(a.verzoegerungText);
    e.hupeLabel->setVisible(a.hupeSichtbar);
    e.hupe->setVisible(a.hupeSichtbar);
    e.hupe->setChecked(a.hupeAn);

    // Panel 1 without a channel carries the page's note.
    const QString titel = vorhanden ? a.titel : (p == 1 ? m_alarme.Hinweis() : QString());
    e.titel->setText(titel);
    // The frame hides only when there is neither a shown panel nor a title text.
    e.rahmen->setVisible(vorhanden || !titel.isEmpty());
}

// Moves the focus to the box that Alarme named after its last write; Keins leaves the focus where
// it is.
void AlarmSeite::FokusSetzen(int p)
{
    const Elemente& e = m_panels.at(std::size_t(p - 1));
    switch (m_alarme.Fokus()) {
    case Alarme::Feld::Min: e.min->setFocus(); break;
    case Alarme::Feld::Max: e.max->setFocus(); break;
    case Alarme::Feld::Verzoegerung: e.verz->setFocus(); break;
    case Alarme::Feld::Keins: break;
    }
}

void AlarmSeite::GrenzenSchreiben(int p)
{
    // A message box or the focus moved back into a box ends the editing of
    // the other box; that is no new input.
    if (m_schreibt)
        return;
    m_schreibt = true;
    const Elemente& e = m_panels.at(std::size_t(p - 1));
    // Both limits are handed over together, whichever of the two boxes triggered the write.
    m_alarme.AlarmGrenzenSchreiben(p, e.min->text(), e.max->text());
    PanelZeigen(p);
    FokusSetzen(p);
    m_schreibt = false;
}

void AlarmSeite::VerzoegerungSchreiben(int p)
{
    if (m_schreibt)
        return;
    m_schreibt = true;
    const Elemente& e = m_panels.at(std::size_t(p - 1));
    m_alarme.AlarmVerzoegerungSchreiben(p, e.verz->text());
    PanelZeigen(p);
    FokusSetzen(p);
    m_schreibt = false;
}

// Always passes the event on to QWidget::eventFilter, so no event is swallowed here.
bool AlarmSeite::eventFilter(QObject* objekt, QEvent* ereignis)
{
    const bool fokusWeg = ereignis->type() == QEvent::FocusOut;
    const bool eingabe = ereignis->type() == QEvent::KeyPress
                         && (static_cast<QKeyEvent*>(ereignis)->key() == Qt::Key_Return
                             || static_cast<QKeyEvent*>(ereignis)->key() == Qt::Key_Enter);
    if (fokusWeg) {
        // Another window coming to the front is no leaving of the box.
        const Qt::FocusReason grund = static_cast<QFocusEvent*>(ereignis)->reason();
        if (grund == Qt::ActiveWindowFocusReason || grund == Qt::PopupFocusReason)
            return QWidget::eventFilter(objekt, ereignis);
    }
    // Only a lost focus and the Return or Enter keys lead to a write.
    if (!fokusWeg && !eingabe)
        return QWidget::eventFilter(objekt, ereignis);
    // Finds the panel whose box sent the event and stops at the first match. The delay box writes
    // only on lost focus; Enter in it only passes the event on.
    for (int p = 1; p <= int(m_panels.size()); ++p) {
        const Elemente& e = m_panels[std::size_t(p - 1)];
        if (objekt == e.min || objekt == e.max)
            GrenzenSchreiben(p);
        else if (objekt == e.verz && fokusWeg)
            VerzoegerungSchreiben(p);
        else
            continue;
        break;
    }
    return QWidget::eventFilter(objekt, ereignis);
}

} // namespace kovra
