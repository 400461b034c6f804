/*
 * The modal about dialog: white text on dark blue in one centred column. The column shows the
 * title, a pre-release badge when IstVorabversion holds, two descriptive texts, the library
 * version, the licence, and a link to the manual when one is found. An OK button accepts the
 * dialog. The local lambda zeile builds each line, so all lines share alignment and font handling.
 */
#include "app/frm_SoftInfo.h"

#include "app/Handbuch.h"
#include "common/Programmversion.h"
#include "bus/Schnittstelle.h"
#include "common/Formularhilfen.h"
#include "bus/quorlink/Quorlink.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kovra {

frm_SoftInfo::frm_SoftInfo(QWidget* parent) : QDialog(parent, kDialogOhneSchliessfeld)
{
    setObjectName(QStringLiteral("frm_SoftInfo"));
    // Any '&' mnemonic marker is removed so it does not show in the title bar.
    setWindowTitle(LadeText(199).remove(QLatin1Char('&')));
    setModal(true);
    // Without auto-fill the Window colour set below would not be painted behind the labels.
    setAutoFillBackground(true);
    QPalette farben = palette();
    farben.setColor(QPalette::Window, QColor(0, 0, 128));
    farben.setColor(QPalette::WindowText, Qt::white);
    setPalette(farben);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 24, 32, 20);
    layout->setSpacing(10);

    // Adds a centred label with the given point size, weight and object name to the column. The
    // label is returned so callers can style it further.
    auto zeile = [&](const QString& text, int punkte, bool fett, const char* name) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QLatin1String(name));
        QFont schrift = label->font();
        schrift.setPointSize(punkte);
        schrift.setBold(fett);
        label->setFont(schrift);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
        return label;
    };

    zeile(InfoTitel(), 20, true, "lbl_Titel");
    if (IstVorabversion()) {
        // The badge's amber colour comes from a style sheet, which overrides the white set in the
        // palette.
        auto* vorab = zeile(QStringLiteral("PRE-RELEASE"), 9, true, "pic_Vorabversion");
        vorab->setStyleSheet(QStringLiteral("color: #ffd040; border: 1px solid #ffd040; padding: 2px 8px;"));
    }
    zeile(LadeText(993), 12, false, "lbl_Beschreibung");
    zeile(LadeText(994), 10, false, "lbl_Geraete");
    layout->addSpacing(16);
    zeile(BibliotheksversionText(quorlink::GetVersionNumber(), Zustand().Zusatzverzoegerung), 9, false,
          "lbl_Bibliothek");
    zeile(QStringLiteral("GNU GPL 3.0 or later"), 9, false, "lbl_Lizenz");
    const QString handbuch = HandbuchPfad(QCoreApplication::applicationDirPath());
    // HandbuchPfad returns an empty path when no manual is found, and then the link line is left
    // out.
    if (!handbuch.isEmpty()) {
        // The link colour is set inline to white to match the other lines on the blue background.
        // setOpenExternalLinks hands the file URL to the desktop.
        QLabel* link = zeile(QStringLiteral("<a style=\"color: white\" href=\"%1\">%2</a> (F1)")
                                 .arg(QUrl::fromLocalFile(handbuch).toString(), QFileInfo(handbuch).fileName()),
                             9, false, "lbl_Handbuch");
        link->setOpenExternalLinks(true);
    }

    auto* ok = new QPushButton(LadeText(200), this);
    ok->setObjectName(QStringLiteral("btn_Ok"));
    ok->setDefault(true);
    // A default QPalette gives the button the normal colours instead of the dialog's blue and
    // white.
    ok->setPalette(QPalette());
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // Called last, once the layout holds every line.
    Zentrieren(*this);
}

} // namespace kovra
