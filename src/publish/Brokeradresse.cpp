#include "publish/Brokeradresse.h"

#include <QStringList>
#include <QUrl>

namespace kovra {

QString ThemaFehler(const QString& text, bool mehrereEbenen)
{
    if (text.isEmpty())
        return QStringLiteral("empty topic level");
    if (text.toUtf8().size() > 200)
        return QStringLiteral("'%1' is longer than 200 bytes").arg(text.left(40));
    for (const QChar c : text) {
        if (c == QLatin1Char('+') || c == QLatin1Char('#'))
            return QStringLiteral("'%1' holds the wildcard '%2'").arg(text, c);
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QStringLiteral("'%1' holds a control character").arg(QString(text).replace(c, QLatin1Char('?')));
        if (c == QLatin1Char('/') && !mehrereEbenen)
            return QStringLiteral("'%1' holds '/' (one topic level only)").arg(text);
    }
    if (mehrereEbenen && text.split(QLatin1Char('/')).contains(QString()))
        return QStringLiteral("'%1' has an empty topic level").arg(text);
    return {};
}

QString AlsThemenebene(const QString& text)
{
    QString ebene = text.trimmed();
    for (QChar& c : ebene) {
        if (c == QLatin1Char('/') || c == QLatin1Char('+') || c == QLatin1Char('#') || c.isSpace() || c.unicode() < 0x20
            || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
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
    const int port = u.port(ziel.tls ? kMqttsPort : kMqttPort);
    if (port < 1 || port > 65535) {
        fehler = QStringLiteral("port out of range");
        return std::nullopt;
    }
    ziel.port = uint16_t(port);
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
    url += ziel.host.contains(QLatin1Char(':')) ? QLatin1Char('[') + ziel.host + QLatin1Char(']') : ziel.host;
    return url + QStringLiteral(":%1/%2/%3").arg(ziel.port).arg(ziel.praefix, ziel.station);
}

QString ZielFehler(const Brokerziel& ziel)
{
    if (ziel.host.isEmpty())
        return QStringLiteral("no broker host");
    for (const QChar c : ziel.host) {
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
