/*
 * Turns a template file into comment text. KommentarvorlageLaden reads the file's bytes, and
 * KommentarvorlageText decodes them as UTF-8, falling back to the 8-bit code page when they are
 * not valid UTF-8. KommentarvorlageFelder then splits the text into comma-separated fields, which
 * become the comment's lines, each ended with CR LF.
 */
#include "data/Kommentarvorlage.h"

#include "common/Benutzerdialoge.h"
#include "common/Codepage.h"
#include "text/Texte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <optional>

namespace kovra {

QStringList KommentarvorlageFelder(const QString& text)
{
    QStringList felder;
    QString feld;
    // inZitat: inside quotes. warZitat: the current field was quoted, so its blanks are kept and
    // text after its closing quote is dropped. feldOffen: a field has begun even if it is still
    // empty, so "a," yields "a" and an empty last field.
    bool inZitat = false, warZitat = false, feldOffen = false;
    const auto abschliessen = [&] {
        felder << (warZitat ? feld : feld.trimmed());
        feld.clear();
        warZitat = false;
        feldOffen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inZitat) {
            if (c == QLatin1Char('"'))
                inZitat = false;
            else
                feld += c;
            continue;
        }
        // A quote opens a quoted field only when nothing but blanks comes before it in the field,
        // and those blanks are dropped; a quote inside unquoted text stays as a character.
        if (c == QLatin1Char('"') && feld.trimmed().isEmpty()) {
            feld.clear();
            inZitat = warZitat = feldOffen = true;
        } else if (c == QLatin1Char(',')) {
            abschliessen();
            feldOffen = true; // a comma always opens the next field
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one line end. Each line end closes a field, so an empty line gives
            // an empty field: "a\r\n\r\nb" yields "a", "", "b".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            abschliessen();
        } else if (!warZitat) {
            feld += c;
            feldOffen = true;
        }
    }
    // Closes a last line that has no line end. A text that ends with a line end adds nothing more,
    // and an empty text gives an empty list.
    if (feldOffen || !feld.isEmpty())
        abschliessen();
    return felder;
}

Vorlagentext KommentarvorlageText(QByteArrayView bytes, Codepage cp)
{
    // Stateless: a sequence cut off at the end is an error, not a state kept
    // for more bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Any decoding error, including a sequence cut off at the end, sends the whole byte array to
    // the code-page decoder and sets achtBit.
    if (!utf8.hasError())
        return {text, false};
    return {AusAchtBit(bytes, cp), true};
}

std::optional<QString> KommentarvorlageLaden(const QString& pfad)
{
    // An empty path, a directory or a missing file gives nullopt, and so does a file that cannot
    // be opened; none of them shows a message.
    if (pfad.isEmpty() || !QFileInfo(pfad).isFile())
        return std::nullopt;
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly))
        return std::nullopt;
    const Vorlagentext gelesen = KommentarvorlageText(datei.readAll());
    if (gelesen.achtBit)
        Dialoge().Meldung(Meldungsart::Information, LadeText(604),
                          LadeText(1790).arg(QDir::toNativeSeparators(pfad), CodepageName()));
    QString kommentar;
    // A template with no fields gives an empty string rather than nullopt; otherwise the result
    // always ends with CR LF.
    for (const QString& feld : KommentarvorlageFelder(gelesen.text))
        kommentar += feld + QStringLiteral("\r\n");
    return kommentar;
}

} // namespace kovra
