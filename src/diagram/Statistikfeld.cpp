/*
 * Builds the statistics panel: a range label and a copy button above a read-only table with one
 * column per heading. Zeigen fills the table from rows of ready-made text. The button puts AlsText
 * on the clipboard: the label, the headings and each row, all tab-separated.
 */
#include "diagram/Statistikfeld.h"

#include "diagram/Diagrammdialoge.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kovra {

namespace {
// Symbols a scientist reads in any language.
const QStringList kKoepfe = {QString(),           QStringLiteral("n"), QStringLiteral("min"), QStringLiteral("max"),
                             QStringLiteral("x̄"), QStringLiteral("s")};
} // namespace

Statistikfeld::Statistikfeld(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pic_Statistik"));
    m_bereich = new QLabel(this);
    m_bereich->setObjectName(QStringLiteral("lbl_Bereich"));
    m_kopieren = new QPushButton(this);
    m_kopieren->setObjectName(QStringLiteral("btn_Kopieren"));
    // The column count comes from kKoepfe, which Zeigen and AlsText also walk. A heading added
    // there needs a matching entry in the cell array of Zeigen.
    m_tabelle = new QTableWidget(0, int(kKoepfe.size()), this);
    m_tabelle->setObjectName(QStringLiteral("grd_Statistik"));
    m_tabelle->setHorizontalHeaderLabels(kKoepfe);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_tabelle->setMaximumHeight(150);
    auto* kopf = new QHBoxLayout;
    kopf->addWidget(m_bereich, 1);
    kopf->addWidget(m_kopieren);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addLayout(kopf);
    layout->addWidget(m_tabelle);
    connect(m_kopieren, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(AlsText()); });
}

void Statistikfeld::SetzeTexte(int16_t sprache)
{
    m_kopieren->setText(Textteil(sprache, 998, 4));
}

void Statistikfeld::Zeigen(const QString& bereich, const std::vector<Zeile>& zeilen)
{
    m_bereich->setText(bereich);
    // setRowCount drops surplus rows, and setItem replaces any existing item, so no earlier
    // content lingers.
    m_tabelle->setRowCount(int(zeilen.size()));
    for (int r = 0; r < int(zeilen.size()); ++r) {
        const Zeile& z = zeilen[std::size_t(r)];
        const QString zellen[] = {z.serie, z.anzahl, z.min, z.max, z.mittel, z.standardabweichung};
        for (int c = 0; c < int(kKoepfe.size()); ++c) {
            auto* zelle = new QTableWidgetItem(zellen[c]);
            // Only the number columns are right-aligned; the series name stays left.
            if (c > 0)
                zelle->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_tabelle->setItem(r, c, zelle);
        }
    }
    // Sizing to contents resets every column, so the first column is set to stretch again
    // afterwards and takes the spare width.
    m_tabelle->resizeColumnsToContents();
    m_tabelle->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
}

QString Statistikfeld::AlsText() const
{
    QStringList zeilen{m_bereich->text(), kKoepfe.join(QLatin1Char('\t'))};
    for (int r = 0; r < m_tabelle->rowCount(); ++r) {
        QStringList zellen;
        for (int c = 0; c < m_tabelle->columnCount(); ++c)
            zellen << m_tabelle->item(r, c)->text();
        zeilen << zellen.join(QLatin1Char('\t'));
    }
    // One series gives three lines, the range, the headings and the row, each ending in a newline.
    return zeilen.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace kovra
