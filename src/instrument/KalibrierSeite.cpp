/*
 * Builds the calibration tab and keeps it in step with its Kalibrierung. Each button runs one
 * Kalibrierung step, after which Anzeigen redraws the tab from it: visibility of the interval row,
 * the interval text, the enabled state of both save buttons, and the grid rows. Typing in the
 * interval box is forwarded keystroke by keystroke, and only the save button's state is updated
 * then. The grid's columns and headings are set from outside through Tabelle().
 */
#include "instrument/KalibrierSeite.h"

#include "text/Texte.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace kovra {

// m_kalibrierung is declared first, so it exists before any widget and before the closing Anzeigen
// call uses it.
KalibrierSeite::KalibrierSeite(const QDXGeraet& geraet, QWidget* parent) : QWidget(parent), m_kalibrierung(geraet)
{
    setObjectName(QStringLiteral("frm_KalData"));
    auto* layout = new QGridLayout(this);

    m_tabelle = new QTableWidget(this);
    m_tabelle->setObjectName(QStringLiteral("grd_KalData"));
    // The grid only displays: no editing and no selection.
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->setSelectionMode(QAbstractItemView::NoSelection);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->setWordWrap(false);
    layout->addWidget(m_tabelle, 0, 0, 1, 2);

    auto* knoepfe = new QHBoxLayout;
    m_laden = new QPushButton(LadeText(973), this);
    m_laden->setObjectName(QStringLiteral("btn_KalData_laden"));
    m_speichernDatei = new QPushButton(LadeText(972), this);
    m_speichernDatei->setObjectName(QStringLiteral("btn_KalData_saveFile"));
    m_speichernDatei->setEnabled(false);
    knoepfe->addWidget(m_laden);
    knoepfe->addWidget(m_speichernDatei);
    knoepfe->addStretch();
    layout->addLayout(knoepfe, 1, 0, 1, 2);

    auto* intervall = new QHBoxLayout;
    m_intervallLabel = new QLabel(LadeText(978), this);
    m_intervallLabel->setObjectName(QStringLiteral("lbl_CalInterval"));
    m_intervall = new QLineEdit(this);
    m_intervall->setObjectName(QStringLiteral("txb_CalInterval"));
    // Wide enough for five digits plus a 16 px margin.
    m_intervall->setMaximumWidth(m_intervall->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    m_intervall->setAlignment(Qt::AlignRight);
    m_tage = new QLabel(LadeText(979), this);
    m_tage->setObjectName(QStringLiteral("lbl_CalIntervalDays"));
    m_intervallSpeichern = new QPushButton(LadeText(980), this);
    m_intervallSpeichern->setObjectName(QStringLiteral("btn_CalInterval_speichern"));
    intervall->addWidget(m_intervallLabel);
    intervall->addWidget(m_intervall);
    intervall->addWidget(m_tage);
    intervall->addWidget(m_intervallSpeichern);
    intervall->addStretch();
    layout->addLayout(intervall, 2, 0, 1, 2);
    layout->setRowStretch(0, 1);

    connect(m_laden, &QPushButton::clicked, this, [this] {
        m_kalibrierung.Laden();
        Anzeigen();
    });
    // Saves the history without redrawing, since nothing shown changes.
    connect(m_speichernDatei, &QPushButton::clicked, this, [this] { m_kalibrierung.pHHistorieSpeichernUnter(); });
    // Only typing counts: the texts the instrument sends are no change.
    connect(m_intervall, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_kalibrierung.IntervallGeaendert(text);
        m_intervallSpeichern->setEnabled(m_kalibrierung.IntervallSpeichernAktiv());
    });
    connect(m_intervallSpeichern, &QPushButton::clicked, this, [this] {
        m_kalibrierung.IntervallSpeichern();
        Anzeigen();
    });
    // First draw, from whatever Kalibrierung holds at construction.
    Anzeigen();
}

void KalibrierSeite::Anzeigen()
{
    // The label, box, unit and save button appear or vanish together.
    const bool intervall = m_kalibrierung.IntervallSichtbar();
    for (QWidget* w : {static_cast<QWidget*>(m_intervallLabel), static_cast<QWidget*>(m_intervall),
                       static_cast<QWidget*>(m_tage), static_cast<QWidget*>(m_intervallSpeichern)})
        w->setVisible(intervall);
    // Each redraw overwrites whatever was typed with the Kalibrierung's text.
    m_intervall->setText(m_kalibrierung.IntervallText());
    m_intervallSpeichern->setEnabled(m_kalibrierung.IntervallSpeichernAktiv());
    m_speichernDatei->setEnabled(m_kalibrierung.DateiSpeichernAktiv());

    const auto& zeilen = m_kalibrierung.Zeilen();
    // Rows come from Kalibrierung; the column count must already be set from outside, otherwise no
    // cells are filled.
    m_tabelle->setRowCount(int(zeilen.size()));
    for (int z = 0; z < int(zeilen.size()); ++z) {
        const QStringList& zellen = zeilen[std::size_t(z)];
        for (int s = 0; s < m_tabelle->columnCount(); ++s) {
            // A row shorter than the column count gets empty cells; setItem deletes any item it
            // replaces, so repeated redraws do not pile up items.
            auto* item = new QTableWidgetItem(zellen.value(s));
            // Columns from index 2 on hold values and are right-aligned.
            if (s >= 2)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabelle->setItem(z, s, item);
        }
    }
    // Dates and units are wider than the default columns: show them whole.
    if (!zeilen.empty())
        m_tabelle->resizeColumnsToContents();
}

} // namespace kovra
