/*
 * Builds the diagram's own dialogs in Qt: naming a diagram, ticking series to delete, choosing a
 * zoom group and range, labelling a data point, and setting the size of a PNG export. Each
 * constructor creates its widgets as children of the dialog and takes every visible text from the
 * language base plus a fixed number. Each ends with the shared Ok and Cancel row: Cancel rejects,
 * while each dialog wires Ok to accept or to its own check. The caller then reads the result
 * through the const getters, which read the widgets' current state. Numbers shown to the user go
 * out through ZahlText and come back through ZahlLesen.
 */
#include "diagram/Diagrammdialoge.h"

#include "common/Benutzerdialoge.h"
#include "common/Datum.h"
#include "common/Formularhilfen.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace kovra {
namespace {

// Text number n of the language block that starts at sprache, looked up with LadeTextAbsolut;
// every dialog text in this file goes through it.
QString Sprachtext(int16_t sprache, int n)
{
    return LadeTextAbsolut(sprache + n);
}

// Ok and Cancel at the bottom right, as in every dialog of the program.
QHBoxLayout* OkAbbrechen(QDialog* dialog, int16_t sprache, QPushButton** ok)
{
    *ok = new QPushButton(Sprachtext(sprache, 200), dialog);
    (*ok)->setObjectName(QStringLiteral("btn_Ok"));
    (*ok)->setDefault(true);
    // Only Cancel is connected here. The Ok button is handed back through ok, so each dialog can
    // connect it to accept or to its own check.
    auto* abbrechen = new QPushButton(Sprachtext(sprache, 201), dialog);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));
    QObject::connect(abbrechen, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* zeile = new QHBoxLayout;
    zeile->addStretch();
    zeile->addWidget(*ok);
    zeile->addWidget(abbrechen);
    return zeile;
}

QString ZahlText(double wert)
{
    // Formats in 'g' with up to 10 significant digits, then swaps the dot for the program's
    // decimal separator, so 12.5 shows as "12,5" where that separator is a comma.
    QString text = QString::number(wert, 'g', 10);
    return text.replace(QLatin1Char('.'), Zustand().Dezimaltrenner);
}

std::optional<double> ZahlLesen(QString text)
{
    // Both comma and dot are taken as the decimal point, so text shown by ZahlText with either
    // separator reads back; " 3,25 " gives 3.25.
    text = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double wert = text.toDouble(&ok);
    // Text that does not parse, and results that are infinite or NaN such as "inf", yield nothing.
    if (!ok || !std::isfinite(wert))
        return std::nullopt;
    return wert;
}

QDateTimeEdit* Zeitfeld(QWidget* eltern, const QString& name, double tag)
{
    auto* feld = new QDateTimeEdit(eltern);
    feld->setObjectName(name);
    feld->setTimeSpec(Qt::UTC); // our dates carry no zone
    feld->setDisplayFormat(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The day number is shown through Datum::ZuQDateTime; Angabe turns the edited value back into
    // a day number with Datum::AusQDateTime.
    feld->setDateTime(Datum::ZuQDateTime(tag));
    return feld;
}

} // namespace

QString DialogTitel(const QString& menuetext)
{
    QString titel = menuetext;
    // Removes every '&' and every trailing dot, then the outer blanks, so "&Export..." becomes
    // "Export".
    titel.remove(QLatin1Char('&'));
    while (titel.endsWith(QLatin1Char('.')))
        titel.chop(1);
    return titel.trimmed();
}

// --- Name --------------------------------------------------------------------

frm_DiagrammName::frm_DiagrammName(int16_t sprache, const QString& name, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_DiagrammName"));
    setWindowTitle(DialogTitel(Sprachtext(sprache, 190)));
    auto* beschriftung = new QLabel(Sprachtext(sprache, 8), this);
    m_name = new QLineEdit(name.isEmpty() ? Sprachtext(sprache, 916) : name, this);
    m_name->setObjectName(QStringLiteral("txb_Name"));
    m_name->setMinimumWidth(300);
    // Preselecting the text makes the first keystroke replace the proposed name.
    m_name->selectAll();
    // Lets an accelerator in the label's text move the focus to the field.
    beschriftung->setBuddy(m_name);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(beschriftung);
    layout->addWidget(m_name);
    layout->addLayout(OkAbbrechen(this, sprache, &ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString frm_DiagrammName::Name() const
{
    return m_name->text();
}

// --- Delete series -------------------------------------------------------------

frm_KurvenLoeschen::frm_KurvenLoeschen(int16_t sprache, const std::vector<Eintrag>& serien, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld), m_serien(serien)
{
    setObjectName(QStringLiteral("frm_KurvenLoeschen"));
    setWindowTitle(Sprachtext(sprache, 13));
    m_liste = new QListWidget(this);
    m_liste->setObjectName(QStringLiteral("lst_Kurven"));
    m_liste->setMinimumWidth(360);
    // Rows are created in the order of m_serien, so row i and m_serien[i] describe the same
    // series; Gewaehlt relies on that.
    for (const auto& e : m_serien) {
        auto* eintrag = new QListWidgetItem(e.text, m_liste);
        // Enabled and checkable but not selectable: only the tick box carries the choice.
        eintrag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        eintrag->setCheckState(Qt::Unchecked);
    }
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_liste);
    layout->addLayout(OkAbbrechen(this, sprache, &ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

std::vector<std::pair<int, int>> frm_KurvenLoeschen::Gewaehlt() const
{
    std::vector<std::pair<int, int>> gewaehlt;
    // Collects the (gruppe, serie) pairs of the ticked rows in list order; the result is empty
    // when nothing is ticked.
    for (int i = 0; i < m_liste->count(); ++i)
        if (m_liste->item(i)->checkState() == Qt::Checked)
            gewaehlt.emplace_back(m_serien[std::size_t(i)].gruppe, m_serien[std::size_t(i)].serie);
    return gewaehlt;
}

// --- Settings --------------------------------------------------------------------

frm_DiagrammEinstellungen::frm_DiagrammEinstellungen(int16_t sprache, double tmin, double tmax,
                                                     const std::vector<Gruppenbereich>& gruppen,
                                                     const QStringList& quellen, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld), m_sprache(sprache), m_gruppen(gruppen)
{
    setObjectName(QStringLiteral("frm_DiagrammEinstellungen"));
    setWindowTitle(DialogTitel(Sprachtext(sprache, 186)));

    auto* zoom = new QGroupBox(Sprachtext(sprache, 14), this);
    m_gruppe = new QComboBox(zoom);
    m_gruppe->setObjectName(QStringLiteral("cmb_Gruppe"));
    // Combo index i stands for m_gruppen[i]; Angabe reports it as i + 1.
    for (const auto& g : m_gruppen)
        m_gruppe->addItem(g.name);
    m_tmin = Zeitfeld(zoom, QStringLiteral("txb_Tmin"), tmin);
    m_tmax = Zeitfeld(zoom, QStringLiteral("txb_Tmax"), tmax);
    m_ymin = new QLineEdit(zoom);
    m_ymin->setObjectName(QStringLiteral("txb_Ymin"));
    m_ymax = new QLineEdit(zoom);
    m_ymax->setObjectName(QStringLiteral("txb_Ymax"));
    auto* felder = new QFormLayout(zoom);
    felder->addRow(m_gruppe);
    felder->addRow(Sprachtext(sprache, 904), m_tmin); // first
    felder->addRow(Sprachtext(sprache, 905), m_tmax); // last
    felder->addRow(QStringLiteral("min."), m_ymin);
    felder->addRow(Sprachtext(sprache, 936), m_ymax); // max.

    auto* quellenRahmen = new QGroupBox(Sprachtext(sprache, 917), this);
    auto* liste = new QListWidget(quellenRahmen);
    liste->setObjectName(QStringLiteral("lst_Quellen"));
    // NoSelection: the list only shows the sources and offers nothing to pick.
    liste->addItems(quellen);
    liste->setSelectionMode(QAbstractItemView::NoSelection);
    (new QVBoxLayout(quellenRahmen))->addWidget(liste);

    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(zoom);
    layout->addWidget(quellenRahmen);
    layout->addLayout(OkAbbrechen(this, sprache, &ok));
    // Ok goes through OkGeklickt instead of accept, so an invalid range keeps the dialog open.
    connect(ok, &QPushButton::clicked, this, &frm_DiagrammEinstellungen::OkGeklickt);
    connect(m_gruppe, &QComboBox::currentIndexChanged, this, &frm_DiagrammEinstellungen::GruppeGewaehlt);
    // Fills the y fields for the group that is current at the start. With no groups the index is
    // -1 and the fields stay empty.
    GruppeGewaehlt(m_gruppe->currentIndex());
}

void frm_DiagrammEinstellungen::GruppeGewaehlt(int index)
{
    if (index < 0 || index >= int(m_gruppen.size()))
        return;
    // Choosing another group overwrites anything typed into the y fields with that group's stored
    // range.
    m_ymin->setText(ZahlText(m_gruppen[std::size_t(index)].ymin));
    m_ymax->setText(ZahlText(m_gruppen[std::size_t(index)].ymax));
}

std::optional<frm_DiagrammEinstellungen::Zoomangabe> frm_DiagrammEinstellungen::Angabe() const
{
    // 1-based group number. An empty combo has currentIndex -1, which gives 0, and the check below
    // rejects it.
    const int gruppe = m_gruppe->currentIndex() + 1;
    const auto ymin = ZahlLesen(m_ymin->text());
    const auto ymax = ZahlLesen(m_ymax->text());
    const double tmin = Datum::AusQDateTime(m_tmin->dateTime());
    const double tmax = Datum::AusQDateTime(m_tmax->dateTime());
    // Both ranges must be strictly increasing: ymin 5 with ymax 5 is refused, and so is any
    // unreadable y text.
    if (gruppe < 1 || !ymin || !ymax || !(*ymin < *ymax) || !(tmin < tmax))
        return std::nullopt;
    return Zoomangabe{gruppe, tmin, tmax, *ymin, *ymax};
}

void frm_DiagrammEinstellungen::OkGeklickt()
{
    // A diagram without series has nothing to zoom; Ok just closes.
    if (m_gruppen.empty() || Angabe()) {
        accept();
        return;
    }
    // The dialog stays open so the fields can be corrected.
    Dialoge().Meldung(Meldungsart::Warnung, windowTitle(), Sprachtext(m_sprache, 714));
}

// --- Data label --------------------------------------------------------------------

frm_DatenLabel::frm_DatenLabel(int16_t sprache, const QString& punkt, const QString& vorschlag, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_DatenLabel"));
    setWindowTitle(DialogTitel(Sprachtext(sprache, 191)));
    auto* beschreibung = new QLabel(punkt, this);
    beschreibung->setObjectName(QStringLiteral("lbl_Punkt"));
    m_text = new QLineEdit(vorschlag, this);
    m_text->setObjectName(QStringLiteral("txb_Text"));
    m_text->setMinimumWidth(300);
    m_text->selectAll();
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(beschreibung);
    layout->addWidget(m_text);
    layout->addLayout(OkAbbrechen(this, sprache, &ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString frm_DatenLabel::Text() const
{
    return m_text->text();
}

// --- PNG size ------------------------------------------------------------------

QString Textteil(int16_t sprache, int n, int teil)
{
    // Splits at '|' and takes part teil. QStringList::value returns an empty string when there are
    // too few parts, e.g. "a|b" with teil 2.
    return Sprachtext(sprache, n).split(QLatin1Char('|')).value(teil);
}

frm_Bildgroesse::frm_Bildgroesse(int16_t sprache, QSize groesse, int dpi, QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_Bildgroesse"));
    setWindowTitle(DialogTitel(Sprachtext(sprache, 109)));
    // Makes a named spin box; setValue clamps wert into [min, max].
    const auto feld = [this](const char* name, int min, int max, int wert) {
        auto* f = new QSpinBox(this);
        f->setObjectName(QLatin1String(name));
        f->setRange(min, max);
        f->setValue(wert);
        return f;
    };
    // Width and height share 16..20000 and dpi takes 48..1200, the same bounds that
    // BildvorgabePruefen tests.
    m_breite = feld("txb_Breite", 16, 20000, groesse.width());
    m_hoehe = feld("txb_Hoehe", 16, 20000, groesse.height());
    m_dpi = feld("txb_Dpi", 48, 1200, dpi);
    auto* formular = new QFormLayout;
    // Parts 0 to 2 of text 998 label the width, height and dpi rows.
    formular->addRow(Textteil(sprache, 998, 0), m_breite);
    formular->addRow(Textteil(sprache, 998, 1), m_hoehe);
    formular->addRow(Textteil(sprache, 998, 2), m_dpi);
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formular);
    layout->addLayout(OkAbbrechen(this, sprache, &ok));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

QSize frm_Bildgroesse::Groesse() const
{
    return {m_breite->value(), m_hoehe->value()};
}

int frm_Bildgroesse::Dpi() const
{
    return m_dpi->value();
}

} // namespace kovra
