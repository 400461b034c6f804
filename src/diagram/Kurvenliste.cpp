/*
 * A scrollable list of checkboxes. Each entry has a name label in column 0 and one checkbox per
 * channel in column 2; connector lines in column 1 are painted onto the list widget from the event
 * filter. m_eintraege holds each entry's label and boxes and backs every accessor, which counts
 * entries and channels from 1 and gives null, false, 0 or an empty string outside the range.
 * AddItem and Clear end in Anpassen, which sizes the scroll area to its content up to a maximum
 * height and shows the all and none buttons. With m_einzeln set, boxes start unticked and ticking
 * one unticks all the others.
 */
#include "diagram/Kurvenliste.h"

#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kovra {
namespace {

constexpr int kSpalteName = 0, kSpalteLinie = 1, kSpalteKanal = 2;
constexpr int kLinienbreite = 24; // room for the connector lines between the columns

// The header label's text is set later by Init.
QLabel* Kopf(QWidget* eltern, const char* name)
{
    auto* label = new QLabel(eltern);
    label->setObjectName(QLatin1String(name));
    QFont fett = label->font();
    fett.setBold(true);
    label->setFont(fett);
    return label;
}

} // namespace

Kurven::Kurven(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Kurven1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* kopf = new QHBoxLayout;
    m_kopfEintraege = Kopf(this, "Kurven");
    m_kopfKanaele = Kopf(this, "lbl_Bezeichner");
    kopf->addWidget(m_kopfEintraege, 1);
    kopf->addWidget(m_kopfKanaele, 1);
    layout->addLayout(kopf);

    m_bereich = new QScrollArea(this);
    m_bereich->setObjectName(QStringLiteral("frm_Logger"));
    // A resizable widget makes the list follow the area's width; the area's minimum width is set
    // in Anpassen instead of scrolling sideways.
    m_bereich->setWidgetResizable(true);
    m_bereich->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_bereich->verticalScrollBar()->setSingleStep(10);
    m_liste = new QWidget;
    m_liste->setBackgroundRole(QPalette::Base);
    m_liste->setAutoFillBackground(true);
    // The filter sees the list's paint events to draw the connector lines.
    m_liste->installEventFilter(this);
    m_bereich->setWidget(m_liste);
    layout->addWidget(m_bereich);

    m_alle = new QPushButton(this);
    m_alle->setObjectName(QStringLiteral("btn_all"));
    m_keine = new QPushButton(this);
    m_keine->setObjectName(QStringLiteral("btn_none"));
    connect(m_alle, &QPushButton::clicked, this, [this] { Alle(true); });
    connect(m_keine, &QPushButton::clicked, this, [this] { Alle(false); });
    layout->addWidget(m_alle);
    layout->addWidget(m_keine);
    SetLanguage(Zustand().SprachBasis);
    // AddItem casts the list's layout to QGridLayout, so Clear must have built that layout before
    // any entry is added.
    Clear(); // lays out the empty list
}

void Kurven::Init(int16_t lan, const QString& eintraege, const QString& kanaele)
{
    m_kopfEintraege->setText(eintraege);
    m_kopfKanaele->setText(kanaele);
    SetLanguage(lan);
}

void Kurven::SetLanguage(int16_t lan)
{
    // The button texts are fetched at lan + 801 and lan + 802.
    m_alle->setText(LadeTextAbsolut(lan + 801));
    m_keine->setText(LadeTextAbsolut(lan + 802));
}

QString Kurven::Caption() const
{
    return m_kopfEintraege->text();
}

void Kurven::SetCaption(const QString& text)
{
    m_kopfEintraege->setText(text);
}

QString Kurven::VersionString()
{
    QString text = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName()
                   + QStringLiteral(".ocx V%1.%2").arg(KOVRA_VERSION_MAJOR).arg(KOVRA_VERSION_MINOR);
    if (KOVRA_VERSION_PATCH != 0)
        text += QStringLiteral(".%1").arg(KOVRA_VERSION_PATCH);
    return text;
}

void Kurven::AddItem(const QString& name, int32_t& count, const QStringList& captions)
{
    // Raising count to 1 gives every entry at least one box; a missing caption leaves that box
    // without text.
    if (count < 1)
        count = 1;
    auto* raster = static_cast<QGridLayout*>(m_liste->layout());
    // A new entry starts below the rows already in the grid.
    const int zeile = raster->rowCount();
    const int n = Loggercount() + 1;

    Eintrag eintrag;
    eintrag.name = new QLabel(name, m_liste);
    eintrag.name->setObjectName(QStringLiteral("lbl_Logger%1").arg(n));
    eintrag.name->setCursor(Qt::PointingHandCursor);
    eintrag.name->installEventFilter(this);
    raster->addWidget(eintrag.name, zeile, kSpalteName, Qt::AlignLeft | Qt::AlignVCenter);
    for (int i = 0; i < count; ++i) {
        auto* box = new QCheckBox(captions.value(i), m_liste);
        // E.g. entry 2, channel index 3 is named chk_Kurve23.
        box->setObjectName(QStringLiteral("chk_Kurve%1").arg(n * 10 + i));
        box->setChecked(!m_einzeln);
        // The lambda captures the box, so Geklickt knows which one was clicked.
        connect(box, &QCheckBox::clicked, this, [this, box] { Geklickt(box); });
        raster->addWidget(box, zeile + i, kSpalteKanal);
        eintrag.kanaele.push_back(box);
    }
    // A gap between entries.
    raster->setRowMinimumHeight(zeile + count, 6);
    m_eintraege.push_back(eintrag);
    Anpassen();
}

void Kurven::Clear()
{
    // Labels and boxes are deleted here, before the layout that holds them.
    for (const Eintrag& e : m_eintraege) {
        delete e.name;
        for (QCheckBox* box : e.kanaele)
            delete box;
    }
    m_eintraege.clear();
    // A fresh layout: the old one keeps the rows of the entries just removed.
    delete m_liste->layout();
    auto* raster = new QGridLayout(m_liste);
    raster->setHorizontalSpacing(0);
    raster->setColumnMinimumWidth(kSpalteLinie, kLinienbreite);
    raster->setColumnStretch(kSpalteKanal, 1);
    Anpassen();
}

int Kurven::MaximaleHoehe() const
{
    // 3000 twips, as far as the list grows with its content.
    return 3000 * logicalDpiY() / 1440;
}

void Kurven::Anpassen()
{
    int kanaele = 0;
    for (const Eintrag& e : m_eintraege)
        kanaele += int(e.kanaele.size());
    // The all and none buttons show only when several boxes may be ticked and there are more than
    // four.
    const bool knoepfe = !m_einzeln && kanaele > 4;
    m_alle->setVisible(knoepfe);
    m_keine->setVisible(knoepfe);

    // Activating the layout first makes its size hint include rows just added.
    m_liste->layout()->activate();
    const int inhalt = m_liste->layout()->sizeHint().height();
    const int rahmen = 2 * m_bereich->frameWidth();
    // With a vertical scroll bar the width below adds the bar's width, so the content never needs
    // sideways scrolling.
    m_bereich->setVerticalScrollBarPolicy(inhalt > MaximaleHoehe() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_bereich->setFixedHeight(std::min(inhalt, MaximaleHoehe()) + rahmen);
    m_bereich->setMinimumWidth(m_liste->layout()->sizeHint().width() + rahmen
                               + (inhalt > MaximaleHoehe() ? m_bereich->verticalScrollBar()->sizeHint().width() : 0));
    m_liste->update();
    updateGeometry();
}

QCheckBox* Kurven::Box(int n, int k) const
{
    if (n < 1 || n > Loggercount())
        return nullptr;
    const auto& kanaele = m_eintraege[std::size_t(n - 1)].kanaele;
    return k >= 1 && k <= int(kanaele.size()) ? kanaele[std::size_t(k - 1)] : nullptr;
}

bool Kurven::Item(int n, int k) const
{
    const QCheckBox* box = Box(n, k);
    return box && box->isChecked();
}

void Kurven::SetItem(int n, int k, bool an)
{
    if (QCheckBox* box = Box(n, k))
        box->setChecked(an);
}

int Kurven::Kurvencount(int n) const
{
    return n >= 1 && n <= Loggercount() ? int(m_eintraege[std::size_t(n - 1)].kanaele.size()) : 0;
}

QString Kurven::LoggerName(int n) const
{
    return n >= 1 && n <= Loggercount() ? m_eintraege[std::size_t(n - 1)].name->text() : QString();
}

QString Kurven::KurvenName(int n, int k) const
{
    const QCheckBox* box = Box(n, k);
    return box ? box->text() : QString();
}

void Kurven::Geklickt(QCheckBox* box)
{
    // Ticking a box in single-select mode clears all others; unticking one leaves none ticked.
    // Change is emitted for every click.
    if (m_einzeln && box->isChecked()) {
        for (const Eintrag& e : m_eintraege) {
            for (QCheckBox* andere : e.kanaele) {
                if (andere != box)
                    andere->setChecked(false);
            }
        }
    }
    emit Change();
}

void Kurven::NameGeklickt(int n)
{
    if (m_einzeln)
        return;
    // The first box decides: if it is ticked every box of the entry is unticked, otherwise every
    // box is ticked.
    const bool an = !Item(n, 1);
    // setChecked does not emit QCheckBox::clicked, so NameGeklickt, Alle and SetItem raise no
    // Change.
    for (QCheckBox* box : m_eintraege[std::size_t(n - 1)].kanaele)
        box->setChecked(an);
}

void Kurven::Alle(bool an)
{
    for (const Eintrag& e : m_eintraege) {
        for (QCheckBox* box : e.kanaele)
            box->setChecked(an);
    }
}

bool Kurven::eventFilter(QObject* objekt, QEvent* ereignis)
{
    // The lines are drawn in the list's own paint event; returning false lets the widget still
    // handle it.
    if (objekt == m_liste && ereignis->type() == QEvent::Paint) {
        LinienZeichnen();
        return false;
    }
    if (ereignis->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(ereignis)->button() == Qt::LeftButton) {
        for (int n = 1; n <= Loggercount(); ++n) {
            // Only presses on entry labels are handled here; other objects pass to the base
            // filter.
            if (objekt == m_eintraege[std::size_t(n - 1)].name) {
                NameGeklickt(n);
                // The press is consumed once the entry is toggled.
                return true;
            }
        }
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void Kurven::LinienZeichnen()
{
    QPainter maler(m_liste);
    maler.setPen(QPen(palette().color(QPalette::Mid), 1));
    for (const Eintrag& e : m_eintraege) {
        if (e.kanaele.empty())
            continue;
        const QRect name = e.name->geometry();
        // The vertical connector runs half the connector column's width, 12 pixels, left of the
        // first box.
        const int x = e.kanaele.front()->geometry().left() - kLinienbreite / 2;
        const int oben = e.kanaele.front()->geometry().center().y();
        // From just right of the label to the first box's row.
        maler.drawLine(name.right() + 4, name.center().y(), x, oben);
        for (const QCheckBox* box : e.kanaele) {
            const int y = box->geometry().center().y();
            maler.drawLine(x, y, box->geometry().left() - 2, y);
        }
        // The vertical spine joins the first box's row to the last one's.
        maler.drawLine(x, oben, x, e.kanaele.back()->geometry().center().y());
    }
}

} // namespace kovra
