// libFuzzer target for the comment template parser. The input is read as
// the template file is (UTF-8 when valid, else the 8-bit code page) and,
// separately, in the code page and as UTF-8.
//
// A text taken as UTF-8 must give back the input's bytes (without a leading
// byte-order mark); a text taken in the code page must have come from bytes
// that are not valid UTF-8.
//
// Besides "no crash" it checks what the format promises: fields never hold
// more than the text, unquoted fields are trimmed and hold no separator,
// and fields written back quoted, one a line, read back the same.

#include "common/Codepage.h"
#include "data/Kommentarvorlage.h"

#include <cstdint>
#include <cstdlib>

using namespace kovra;

namespace {

void Pruefe(const QString& text)
{
    const QStringList felder = KommentarvorlageFelder(text);
    qsizetype zeichen = 0;
    for (const QString& f : felder)
        zeichen += f.size();
    if (zeichen > text.size())
        std::abort();
    if (!text.contains(QLatin1Char('"'))) {
        for (const QString& f : felder) {
            if (f != f.trimmed() || f.contains(QLatin1Char(',')) || f.contains(QLatin1Char('\r'))
                || f.contains(QLatin1Char('\n')))
                std::abort();
        }
    }
    // Fields without quotes round-trip through the quoted form.
    for (const QString& f : felder)
        if (f.contains(QLatin1Char('"')))
            return;
    QString zurueck;
    for (qsizetype i = 0; i < felder.size(); ++i)
        zurueck += (i ? QStringLiteral("\r\n\"") : QStringLiteral("\"")) + felder[i] + QLatin1Char('"');
    if (KommentarvorlageFelder(zurueck) != felder)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QByteArrayView v(reinterpret_cast<const char*>(daten), qsizetype(groesse));
    const Vorlagentext vorlage = KommentarvorlageText(v);
    if (vorlage.achtBit) {
        if (QString::fromUtf8(v).toUtf8() == v)
            std::abort();
    } else {
        const QByteArrayView ohneMarke = v.startsWith("\xEF\xBB\xBF") ? v.sliced(3) : v;
        if (vorlage.text.toUtf8() != ohneMarke)
            std::abort();
    }
    Pruefe(vorlage.text);
    Pruefe(AusAchtBit(v));
    Pruefe(QString::fromUtf8(v));
    return 0;
}
