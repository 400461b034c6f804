/*
 * Builds version captions from the Version fields, and the bus library's caption from its packed
 * version number.
 */
#include "common/Programmversion.h"

#include "bus/quorlink/Quorlink.h"
#include "text/Texte.h"

namespace kovra {

QString ProgVersionText(const Version& v)
{
    return QStringLiteral("V%1.%2%3").arg(v.major).arg(v.minor).arg(v.revision);
}

void ProgrammtexteBilden()
{
    ProgVersion = ProgVersionText();
    // Error texts are built as this prefix followed by the number, ": " and the text.
    FehlerPraefix = LadeText(702) + QLatin1Char(' ');
}

QString InfoTitel(const Version& v)
{
    QString titel = LadeText(0) + QStringLiteral(" V%1.%2").arg(v.major).arg(v.minor);
    if (v.revision != 0)
        titel += QStringLiteral(".%1").arg(v.revision);
    return titel;
}

bool IstVorabversion(const Version& v)
{
    // A release has revision 0 and a major version of at least 1.
    return v.revision != 0 || v.major < 1;
}

bool BibliothekVeraltet(int16_t versionsnummer)
{
    return versionsnummer < quorlink::kMindestversion;
}

QString BibliotheksversionText(int16_t versionsnummer, int16_t zusatzverzoegerung)
{
    // The high byte gives the major part and the low byte two hex digits: 0x0301 gives "3.01", and
    // 537 (0x0219) gives "2.19".
    const int hoch = (uint16_t(versionsnummer) >> 8) & 0xFF;
    const int tief = uint16_t(versionsnummer) & 0xFF;
    // The bus library's own name; the version as the library gives it, in hex.
    QString text = QStringLiteral("QUORLINK bus library %1.%2")
                       .arg(QString::number(hoch, 16).toUpper(),
                            QStringLiteral("%1").arg(tief, 2, 16, QLatin1Char('0')).toUpper());
    if (zusatzverzoegerung > 0)
        text += QStringLiteral(" AdditonalDelay %1").arg(zusatzverzoegerung);
    return text;
}

} // namespace kovra
