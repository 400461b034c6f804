/*
 * A Qt dialog over Schnittstellenwahl. The combo box rows are built from Eintraege in the same
 * order, so a combo index is an entry index. That index is what Vergessen, Echo, Name and Ok take.
 * Each change of the selection refills the name field, the echo box and the forget button from the
 * entry.
 */
#include "bus/frm_ConfigCom.h"

#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "text/Texte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace kovra {

frm_ConfigCom::frm_ConfigCom(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_ConfigCom"));
    setWindowTitle(LadeText(1));
    setModal(true);

    m_ports = new QComboBox(this);
    m_ports->setObjectName(QStringLiteral("cmb_ComPorts"));
    m_ports->setMinimumWidth(380);
    auto* beschriftung = new QLabel(LadeText(8), this);
    beschriftung->setObjectName(QStringLiteral("lbl_newName"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("txb_PortBezeichnung"));
    m_name->setMaxLength(50);
    beschriftung->setBuddy(m_name);

    m_echo = new QCheckBox(LadeText(1511), this);
    m_echo->setObjectName(QStringLiteral("chk_Echo"));
    m_entfernen = new QPushButton(LadeText(1510), this);
    m_entfernen->setObjectName(QStringLiteral("btn_Entfernen"));

    auto* ok = new QPushButton(LadeText(200), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_ports, 0, 0, 1, 2);
    layout->addWidget(m_entfernen, 0, 2);
    layout->addWidget(beschriftung, 1, 0);
    layout->addWidget(m_name, 1, 1);
    layout->addWidget(m_echo, 2, 0, 1, 2);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe, 3, 0, 1, 3);

    // The list is loaded and shown before the signals are connected. Fuellen sets up the fields
    // itself through one explicit AuswahlGeaendert call.
    m_wahl.Laden();
    Fuellen();
    connect(m_ports, &QComboBox::currentIndexChanged, this, &frm_ConfigCom::AuswahlGeaendert);
    connect(m_entfernen, &QPushButton::clicked, this, [this] {
        // Only a missing entry can be forgotten. The combo box is then rebuilt, and the selection
        // goes back to Schnittstellenwahl's choice.
        if (m_wahl.Vergessen(m_ports->currentIndex()))
            Fuellen();
    });
    connect(ok, &QPushButton::clicked, this, &frm_ConfigCom::OkGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    SchliessenWieAbbrechen(*this, *abbrechen);
    Zentrieren(*this);
}

void frm_ConfigCom::Fuellen()
{
    // Blocking signals keeps clear and addItem from running AuswahlGeaendert on a half-built list.
    const QSignalBlocker sperre(m_ports);
    m_ports->clear();
    for (const auto& e : m_wahl.Eintraege()) {
        const QString pfad = e.geraetepfad.isEmpty() ? QString() : QStringLiteral("   (%1)").arg(e.geraetepfad);
        // Each item also carries its port number as item data.
        m_ports->addItem(e.text + pfad, int(e.port));
    }
    // With Auswahl -1 no row is selected. The explicit call then empties the name field and clears
    // the echo box.
    m_ports->setCurrentIndex(m_wahl.Auswahl());
    AuswahlGeaendert(m_wahl.Auswahl());
}

void frm_ConfigCom::AuswahlGeaendert(int index)
{
    m_name->setText(m_wahl.Name(index));
    m_echo->setChecked(m_wahl.Echo(index));
    // The index is checked before the lookup, because -1 reaches this slot when the list is empty.
    const bool fehlt = index >= 0 && index < m_wahl.Eintraege().size() && m_wahl.Eintraege()[index].fehlt;
    // Only an adapter that is gone can be forgotten; the others are listed anyway.
    m_entfernen->setEnabled(fehlt);
}

void frm_ConfigCom::OkGeklickt()
{
    // The hourglass covers the probe in Ok. On failure Ok has already shown the error box, and the
    // dialog stays open.
    Sanduhrzeit sanduhr;
    if (m_wahl.Ok(m_ports->currentIndex(), m_name->text(), m_echo->isChecked()))
        accept();
}

} // namespace kovra
