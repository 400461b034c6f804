// Takes the user guide's picture of the channel choice a read-out asks for
// when an instrument has more channels than a data file holds: the real
// dialog with the texts of a 24-channel instrument, grabbed by itself; run by
// scripts/screenshots-live under a private X server.
//   kanalwahl_bild OUT_FOLDER

#include "common/Auswahlfenster.h"
#include "common/Programmversion.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

using namespace kovra;

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: kanalwahl_bild OUT_FOLDER\n", stderr);
        return 2;
    }
    Zustand().SprachBasis = 2000;
    ProgrammtexteBilden();

    Auswahldialog dialog;
    dialog.titel = LadeText(1703) + QStringLiteral(", Address 01 QDX 3xxx");
    dialog.text = LadeText(1702).arg(24).arg(19);
    dialog.hoechstens = 19;
    const char* arten[] = {"1: pH pH", "2: Temperature °C", "3: Conductivity µS/cm", "4: Oxygen mg/l"};
    for (int c = 1; c <= 24; ++c) {
        dialog.eintraege << QString::number(c) + QStringLiteral(": ")
                                + QString::fromUtf8(arten[(c - 1) % 4]).section(QLatin1Char(' '), 1);
        if (c <= 19)
            dialog.vorgewaehlt.push_back(c - 1);
    }
    Auswahlfenster fenster(nullptr, dialog);
    // The last five chosen instead of the first five: what a user would do.
    for (int i = 0; i < 5; ++i) {
        fenster.Waehlen(i, false);
        fenster.Waehlen(19 + i, true);
    }
    fenster.resize(460, 560);
    fenster.show();
    app.processEvents();
    const QString datei = QDir(QString::fromLocal8Bit(argv[1])).filePath(QStringLiteral("channel-choice.png"));
    return fenster.grab().save(datei) ? 0 : 1;
}
