#include "bus/frm_ConfigCom.h"

#include "common/Benutzerdialoge.h"
#include "common/Formularhilfen.h"
#include "text/Texte.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kovra {

frm_ConfigCom::frm_ConfigCom(QWidget* parent)
    : QDialog(parent, kDialogOhneSchliessfeld)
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

    auto* ok = new QPushButton(LadeText(200), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    auto* abbrechen = new QPushButton(LadeText(201), this);
    abbrechen->setObjectName(QStringLiteral("btn_Cancel"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(m_ports, 0, 0, 1, 2);
    layout->addWidget(beschriftung, 1, 0);
    layout->addWidget(m_name, 1, 1);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(ok);
    knoepfe->addWidget(abbrechen);
    layout->addLayout(knoepfe, 2, 0, 1, 2);

    m_wahl.Laden();
    for (const auto& e : m_wahl.Eintraege()) {
        const QString pfad = e.geraetepfad.isEmpty() ? QString() : QStringLiteral("   (%1)").arg(e.geraetepfad);
        m_ports->addItem(e.text + pfad, int(e.port));
    }
    if (m_wahl.Auswahl() >= 0) {
        m_ports->setCurrentIndex(m_wahl.Auswahl());
        AuswahlGeaendert(m_wahl.Auswahl());
    }
    connect(m_ports, &QComboBox::currentIndexChanged, this, &frm_ConfigCom::AuswahlGeaendert);
    connect(ok, &QPushButton::clicked, this, &frm_ConfigCom::OkGeklickt);
    connect(abbrechen, &QPushButton::clicked, this, [this] {
        m_abbruchErlaubt = true;
        reject();
    });
    Zentrieren(*this);
}

void frm_ConfigCom::reject()
{
    if (m_abbruchErlaubt)
        QDialog::reject();
}

void frm_ConfigCom::AuswahlGeaendert(int index)
{
    m_name->setText(m_wahl.Name(index));
}

void frm_ConfigCom::OkGeklickt()
{
    Sanduhrzeit sanduhr;
    if (m_wahl.Ok(m_ports->currentIndex(), m_name->text()))
        accept();
}

} // namespace kovra
