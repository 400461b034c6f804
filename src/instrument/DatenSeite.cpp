/*
 * Drives the data tab. Anzeigen binds a Messdaten set to the DatenTabelle model and fills the
 * record count and first/last time labels; Fortsetzen refreshes them after records were appended;
 * Spaltenbreiten sizes every column from its header rows and sample cell texts. A line edit laid
 * over the horizontal header edits a channel caption in place, writing each keystroke straight
 * into DatenMessart. Ctrl+C on the table is caught by the event filter and sent to Kopieren, which
 * copies a record range with a cancellable progress dialog. m_daten is null whenever no non-empty
 * set is shown, and the methods that use it return early then.
 */
#include "instrument/DatenSeite.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Benutzerdialoge.h"
#include "instrument/QDXGeraet.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTableView>

namespace kovra {
namespace {

// Columns ahead of the channels: channel k (1-based) sits in column kFesteSpalten + k - 1, so
// channel 1 is column 3.
constexpr int kFesteSpalten = 3;

} // namespace

DatenSeite::DatenSeite(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout(this);
    // Puts a caption label and an empty value label side by side in row 0 at columns spalte and
    // spalte + 1 and returns the value label; the three pairs fill columns 0 to 5, and column 6
    // takes the stretch.
    const auto zeile = [&](int spalte, int text, const char* name) {
        auto* b = new QLabel(LadeText(text), this);
        auto* w = new QLabel(this);
        w->setObjectName(QLatin1String(name));
        layout->addWidget(b, 0, spalte);
        layout->addWidget(w, 0, spalte + 1);
        return w;
    };
    m_anzahl = zeile(0, 907, "lbl_DatensaetzeL");
    m_erster = zeile(2, 904, "lbl_StartL");
    m_letzter = zeile(4, 905, "lbl_StoppL");
    layout->setColumnStretch(6, 1);
    m_hinweis = new QLabel(this);
    m_hinweis->setObjectName(QStringLiteral("lbl_Hinweis"));
    m_hinweis->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold"));
    m_hinweis->hide();
    // Spans all seven grid columns in row 1; it stays hidden until SetzeHinweis gets a non-empty
    // text.
    layout->addWidget(m_hinweis, 1, 0, 1, 7);

    m_tabelle = new QTableView(this);
    m_tabelle->setObjectName(QStringLiteral("grd_Daten"));
    m_tabelle->setModel(&m_modell);
    m_tabelle->verticalHeader()->hide();
    m_tabelle->verticalHeader()->setDefaultSectionSize(m_tabelle->fontMetrics().height() + 6);
    m_tabelle->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabelle->setAlternatingRowColors(true);
    m_tabelle->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Routes key presses through eventFilter so that Ctrl+C runs Kopieren instead of the view's
    // own key handling.
    m_tabelle->installEventFilter(this);
    layout->addWidget(m_tabelle, 2, 0, 1, 7);

    // A child of the header, so the geometry set in BeschriftungBearbeiten is in header
    // coordinates.
    m_beschriftung = new QLineEdit(m_tabelle->horizontalHeader());
    m_beschriftung->setObjectName(QStringLiteral("txb_MessartEdit"));
    m_beschriftung->setMaxLength(40);
    m_beschriftung->hide();
    connect(m_tabelle->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            &DatenSeite::BeschriftungBearbeiten);
    connect(m_beschriftung, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The channel was stored by BeschriftungBearbeiten; it is checked against the current data
        // set, which Anzeigen may have replaced or cleared since.
        const int k = m_beschriftung->property("kanal").toInt();
        if (!m_daten || k < 1 || k > m_daten->DatenKanalzahl())
            return;
        // Each keystroke changes the data set at once; the single header section is announced so
        // it repaints, and beschriftungGeaendert tells the owner the set is modified.
        m_daten->DatenMessart[k - 1] = text;
        emit m_modell.headerDataChanged(Qt::Horizontal, kFesteSpalten + k - 1, kFesteSpalten + k - 1);
        emit beschriftungGeaendert();
    });
    connect(m_beschriftung, &QLineEdit::editingFinished, this, [this] {
        m_beschriftung->hide();
        // A longer caption may need a wider column.
        Spaltenbreiten();
    });
}

void DatenSeite::Anzeigen(Messdaten* daten)
{
    // An empty set is treated like none: the model gets nullptr, the table is hidden and the three
    // labels are cleared.
    m_daten = daten && !daten->Leer() ? daten : nullptr;
    m_modell.Setzen(m_daten);
    m_tabelle->setVisible(m_daten != nullptr);
    if (!m_daten) {
        m_anzahl->clear();
        m_erster->clear();
        m_letzter->clear();
        return;
    }
    // Recomputes the set's DezimalFormat list before Spaltenbreiten measures the formatted cells.
    BerechneDezimalFormate(*m_daten);
    m_anzahl->setText(QString::number(m_daten->Datensaetze()));
    m_erster->setText(DatumUndZeit(m_daten->LoggerdatenStart));
    m_letzter->setText(DatumUndZeit(m_daten->LoggerdatenStopp));
    Spaltenbreiten();
    // A new data set is shown from its first record.
    m_tabelle->scrollToTop();
}

void DatenSeite::Fortsetzen()
{
    if (!m_daten)
        return;
    QScrollBar* leiste = m_tabelle->verticalScrollBar();
    // Taken before the rows are added, since appending raises the maximum; the view follows the
    // new rows only if it was already at the bottom.
    const bool amEnde = leiste->value() >= leiste->maximum();
    // Kept to see whether the new records changed any format; if so, every existing cell is
    // announced as changed, otherwise only the new rows are.
    const QStringList vorher = m_daten->DezimalFormat;
    BerechneDezimalFormate(*m_daten);
    m_modell.Angehaengt(m_modell.rowCount());
    if (m_daten->DezimalFormat != vorher)
        emit m_modell.dataChanged(m_modell.index(0, 0),
                                  m_modell.index(m_modell.rowCount() - 1, m_modell.columnCount() - 1));
    m_anzahl->setText(QString::number(m_daten->Datensaetze()));
    m_letzter->setText(DatumUndZeit(m_daten->LoggerdatenStopp));
    if (amEnde)
        m_tabelle->scrollToBottom();
}

void DatenSeite::SetzeHinweis(const QString& text)
{
    m_hinweis->setText(text);
    m_hinweis->setVisible(!text.isEmpty());
}

void DatenSeite::Spaltenbreiten()
{
    if (!m_daten)
        return;
    const QFontMetrics fm = m_tabelle->fontMetrics();
    const QFontMetrics kopf = m_tabelle->horizontalHeader()->fontMetrics();
    const int rand = 16;
    const auto breite = [&](int spalte, const QStringList& proben) {
        // Width is the widest of both header rows (header font) and all samples (table font), plus
        // a 16 px margin.
        int b = std::max(kopf.horizontalAdvance(m_modell.Kopfzeile0(spalte)),
                         kopf.horizontalAdvance(m_modell.Kopfzeile1(spalte)));
        for (const QString& p : proben)
            b = std::max(b, fm.horizontalAdvance(p));
        m_tabelle->setColumnWidth(spalte, b + rand);
    };
    const QLocale locale = QLocale::system();
    breite(0, {QString::number(m_daten->Datensaetze())});
    breite(1, {m_modell.Zelle(1, 1), m_modell.Zelle(m_daten->Datensaetze(), 1)});
    breite(2, {m_modell.Zelle(1, 2), m_modell.Zelle(m_daten->Datensaetze(), 2)});
    for (int k = 1; k <= m_daten->DatenKanalzahl(); ++k) {
        const int spalte = kFesteSpalten + k - 1;
        // Room for the values at both ends and for every error text.
        QStringList proben = {m_modell.Zelle(1, spalte), m_modell.Zelle(m_daten->Datensaetze(), spalte),
                              QStringLiteral("-0000.0000")};
        if (!m_daten->IstLIdKanal(k)) {
            const double* werte = m_daten->Kanal(k);
            QSet<double> fehler;
            // Collects the message of each distinct error value, stopping once 16 distinct values
            // are found; otherwise every record is scanned.
            for (int32_t i = 0; i < m_daten->Datensaetze() && fehler.size() < 16; ++i) {
                if (quorlink::IstFehlerwert(werte[i]) && !fehler.contains(werte[i])) {
                    fehler.insert(werte[i]);
                    proben << quorlink::GetErrorMessageFL(werte[i], Zustand().DLLSprache);
                }
            }
        } else {
            // Replaces all other samples: an LId column is as wide as LoggerLIDLaenge letters 'W',
            // e.g. 8 gives "WWWWWWWW".
            proben = {QString(m_daten->LoggerLIDLaenge, QLatin1Char('W'))};
        }
        breite(spalte, proben);
    }
}

void DatenSeite::BeschriftungBearbeiten(int spalte)
{
    // Column 3 gives channel 1; columns 0 to 2 give k below 1 and, like LId channels, are not
    // editable.
    const int k = spalte - kFesteSpalten + 1;
    if (!m_daten || k < 1 || m_daten->IstLIdKanal(k))
        return;
    QHeaderView* kopf = m_tabelle->horizontalHeader();
    m_beschriftung->setProperty("kanal", k);
    m_beschriftung->setText(m_daten->DatenMessart.value(k - 1));
    // Covers the top half of the section, the first header row; sectionViewportPosition follows
    // horizontal scrolling.
    m_beschriftung->setGeometry(kopf->sectionViewportPosition(spalte), 0, kopf->sectionSize(spalte),
                                kopf->height() / 2);
    m_beschriftung->show();
    m_beschriftung->setFocus();
    m_beschriftung->selectAll();
}

bool DatenSeite::eventFilter(QObject* objekt, QEvent* ereignis)
{
    if (objekt == m_tabelle && ereignis->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(ereignis)->matches(QKeySequence::Copy)) {
        Kopieren();
        return true;
    }
    return QWidget::eventFilter(objekt, ereignis);
}

void DatenSeite::Kopieren()
{
    // m_kopiertGerade blocks a second copy while one runs.
    if (!m_daten || m_kopiertGerade)
        return;
    const QModelIndexList zeilen = m_tabelle->selectionModel()->selectedRows();
    const QModelIndex aktuell = m_tabelle->currentIndex();
    if (zeilen.isEmpty() && !aktuell.isValid())
        return;
    // Builds a 1-based record range from the current row (the last record if none) widened by
    // every selected row; everything between is copied, selected or not. Example: current row
    // index 3 and selected indices 9 and 11 give von 4, bis 12.
    int32_t von = aktuell.isValid() ? aktuell.row() + 1 : m_daten->Datensaetze();
    int32_t bis = von;
    for (const QModelIndex& z : zeilen) {
        von = std::min(von, z.row() + 1);
        bis = std::max(bis, z.row() + 1);
    }
    m_kopiertGerade = true;
    Sanduhrzeit sanduhr;
    {
        auto fortschritt = Dialoge().ZeigeFortschritt(LadeText(34));
        fortschritt->SetzeWert(0);
        fortschritt->ZeigeAbbrechen(true);
        // The callback shows the percentage and returns false once Cancel is pressed.
        const QString text = ZwischenablageText(m_modell, von, bis, [&](int prozent) {
            fortschritt->SetzeWert(prozent);
            return !fortschritt->CancelPressed();
        });
        QApplication::clipboard()->setText(text);
    }
    m_kopiertGerade = false;
}

} // namespace kovra
