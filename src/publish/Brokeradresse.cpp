/*
 * Checks and converts MQTT targets and topic texts. ThemaFehler and AlsThemenebene walk a text by
 * code point through JedesZeichen and share the list of refused code points in Unzulaessig.
 * LeseBrokerUrl parses a URL into a Brokerziel and runs it through ZielFehler at the end, and
 * BrokerUrl writes a target back as a URL.
 */
#include "publish/Brokeradresse.h"

#include <QStringList>
#include <QUrl>

namespace kovra {

namespace {

// A code point MQTT topics may not hold (MQTT 5, 1.5.4; what libmosquitto
// refuses): C0 and C1 controls, DEL, surrogates, noncharacters.
bool Unzulaessig(char32_t c)
{
    // The last test takes the last two code points of every plane: 0x1FFFF & 0xFFFE is 0xFFFE, as
    // is 0x10FFFE & 0xFFFE. NUL falls under c < 0x20.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || (c >= 0xd800 && c <= 0xdfff) || (c >= 0xfdd0 && c <= 0xfdef)
           || (c & 0xfffe) == 0xfffe;
}

// Calls f(code point, index of its first UTF-16 unit, its length in units);
// a lone surrogate comes as itself.
template <typename F>
void JedesZeichen(const QString& text, F f)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t h = text[i].unicode();
        // Only a high surrogate followed by a low one is joined; a lone 0xD800 comes out as itself
        // and Unzulaessig refuses it.
        if (QChar::isHighSurrogate(h) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            f(QChar::surrogateToUcs4(h, text[i + 1].unicode()), i, qsizetype(2));
            ++i;
        } else {
            f(char32_t(h), i, qsizetype(1));
        }
    }
}

} // namespace

QString ThemaFehler(const QString& text, bool mehrereEbenen)
{
    if (text.isEmpty())
        return QStringLiteral("empty topic level");
    // The limit counts UTF-8 bytes: 100 times 'ä' is 200 bytes and passes, 101 fail. The message
    // shows only the first 40 UTF-16 units.
    if (text.toUtf8().size() > 200)
        return QStringLiteral("'%1' is longer than 200 bytes").arg(text.left(40));
    QString fehler;
    JedesZeichen(text, [&](char32_t c, qsizetype i, qsizetype n) {
        // Only the first fault is kept; later code points are skipped.
        if (!fehler.isEmpty())
            return;
        if (c == U'+' || c == U'#')
            fehler = QStringLiteral("'%1' holds the wildcard '%2'").arg(text, QChar(c));
        else if (Unzulaessig(c))
            fehler = QStringLiteral("'%1' holds a control character or noncharacter (U+%2)")
                         .arg(QString(text).replace(i, n, QLatin1Char('?')))
                         .arg(uint(c), 4, 16, QLatin1Char('0'));
        else if (c == U'/' && !mehrereEbenen)
            fehler = QStringLiteral("'%1' holds '/' (one topic level only)").arg(text);
    });
    if (!fehler.isEmpty())
        return fehler;
    // Runs after the code point check; "a//b", "/a" and "a/" each split into an empty part.
    if (mehrereEbenen && text.split(QLatin1Char('/')).contains(QString()))
        return QStringLiteral("'%1' has an empty topic level").arg(text);
    return {};
}

QString AlsThemenebene(const QString& text)
{
    QString ebene;
    // Trimming drops outer blanks instead of turning them into '_'. Example: " a/b + c " becomes
    // "a_b___c". A blank text gives an empty result, which ThemaFehler refuses.
    JedesZeichen(text.trimmed(), [&](char32_t c, qsizetype, qsizetype) {
        if (c == U'/' || c == U'+' || c == U'#' || Unzulaessig(c) || QChar::isSpace(c))
            ebene += QLatin1Char('_');
        else
            ebene += QString::fromUcs4(&c, 1);
    });
    return ebene;
}

std::optional<Brokerziel> LeseBrokerUrl(const QString& url, QString& fehler)
{
    const QUrl u(url, QUrl::StrictMode);
    const QString schema = u.scheme();
    if (!u.isValid() || (schema != QLatin1String("mqtt") && schema != QLatin1String("mqtts"))) {
        fehler = QStringLiteral("'%1' is no mqtt://host/PREFIX/STATION or mqtts://... URL").arg(url);
        return std::nullopt;
    }
    if (!u.password().isEmpty()) {
        fehler = QStringLiteral("a password does not belong in the URL; give it in KOVRALOG_MQTT_PASSWORD "
                                "or with --password-file");
        return std::nullopt;
    }
    Brokerziel ziel;
    ziel.tls = schema == QLatin1String("mqtts");
    ziel.host = u.host();
    ziel.benutzer = u.userName();
    // Without a port in the URL the default of the scheme is used: 8883 for mqtts, 1883 for mqtt.
    const int port = u.port(ziel.tls ? kMqttsPort : kMqttPort);
    if (port < 1 || port > 65535) {
        fehler = QStringLiteral("port out of range");
        return std::nullopt;
    }
    ziel.port = uint16_t(port);
    // One leading and one trailing slash are removed and the last slash splits. Example:
    // "/plant/hall1/st7/" gives prefix "plant/hall1" and station "st7"; "/st7" has no slash left
    // and is refused.
    QString pfad = u.path(QUrl::FullyDecoded);
    if (pfad.startsWith(QLatin1Char('/')))
        pfad.remove(0, 1);
    if (pfad.endsWith(QLatin1Char('/')))
        pfad.chop(1);
    const qsizetype schnitt = pfad.lastIndexOf(QLatin1Char('/'));
    if (schnitt <= 0) {
        fehler = QStringLiteral("the URL needs /PREFIX/STATION after the host");
        return std::nullopt;
    }
    ziel.praefix = pfad.left(schnitt);
    ziel.station = pfad.mid(schnitt + 1);
    fehler = ZielFehler(ziel);
    if (!fehler.isEmpty())
        return std::nullopt;
    return ziel;
}

QString BrokerUrl(const Brokerziel& ziel)
{
    QString url = ziel.tls ? QStringLiteral("mqtts://") : QStringLiteral("mqtt://");
    if (!ziel.benutzer.isEmpty())
        url += ziel.benutzer + QLatin1Char('@');
    // A host with ':' is an IPv6 address and gets brackets; the port is always written, even the
    // default.
    url += ziel.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + ziel.host + QLatin1Char(']') : ziel.host;
    return url + QStringLiteral(":%1/%2/%3").arg(ziel.port).arg(ziel.praefix, ziel.station);
}

QString ZielFehler(const Brokerziel& ziel)
{
    if (ziel.host.isEmpty())
        return QStringLiteral("no broker host");
    for (const QChar c : ziel.host) {
        // Covers the blank and all C0 controls.
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("the host name holds a blank or control character");
    }
    if (ziel.port == 0)
        return QStringLiteral("port out of range");
    if (QString f = ThemaFehler(ziel.praefix, true); !f.isEmpty())
        return QStringLiteral("prefix: ") + f;
    if (QString f = ThemaFehler(ziel.station, false); !f.isEmpty())
        return QStringLiteral("station: ") + f;
    if (ziel.benutzer.contains(QChar(0)))
        return QStringLiteral("the user name holds NUL");
    if (!ziel.tls && (!ziel.caDatei.isEmpty() || !ziel.zertifikat.isEmpty()))
        return QStringLiteral("certificate files need TLS (mqtts)");
    if (ziel.zertifikat.isEmpty() != ziel.schluessel.isEmpty())
        return QStringLiteral("a client certificate needs its key, and a key its certificate");
    return {};
}

} // namespace kovra
