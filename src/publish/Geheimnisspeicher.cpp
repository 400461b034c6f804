// libsecret (GLib) comes before any Qt header: Qt's keyword macros clash
// with GLib's names.
#include <libsecret/secret.h>

#include "publish/Geheimnisspeicher.h"

#include <QFileInfo>

namespace kovra::Geheimnisspeicher {
namespace {

const SecretSchema* Schema()
{
    // Storing, looking up and clearing all use this schema, so an item is matched by host, port
    // and user together. The entry with a null name ends the attribute list.
    static const SecretSchema schema = {
        "org.kovralog.MqttBroker",
        SECRET_SCHEMA_NONE,
        {
            {"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
            {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

// Takes ownership of the GError and frees it after copying its message; a null error gives a
// generic text.
QString Fehlertext(GError* fehler)
{
    QString text = fehler ? QString::fromUtf8(fehler->message) : QStringLiteral("unknown error");
    if (fehler)
        g_error_free(fehler);
    return text;
}

QString KeinDienst()
{
    return QStringLiteral("no session bus, so no secret service");
}

} // namespace

bool SitzungsbusVorhanden()
{
    // An explicit bus address decides on its own, with "disabled:" counting as no bus. Without
    // one, a file named bus in XDG_RUNTIME_DIR is taken as the session bus.
    const QByteArray adresse = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!adresse.isEmpty())
        return adresse != "disabled:";
    const QByteArray laufzeit = qgetenv("XDG_RUNTIME_DIR");
    return !laufzeit.isEmpty() && QFileInfo::exists(QString::fromLocal8Bit(laufzeit) + QStringLiteral("/bus"));
}

QString Speichern(const Brokerziel& ziel, const QByteArray& passwort)
{
    if (!SitzungsbusVorhanden())
        return KeinDienst();
    GError* fehler = nullptr;
    const QByteArray host = ziel.host.toUtf8(), benutzer = ziel.benutzer.toUtf8();
    // The label the keyring shows, for example KOVRALOG MQTT user@host:1883; lookups match on the
    // attributes, not on this label.
    const QByteArray name =
        QStringLiteral("KOVRALOG MQTT %1@%2:%3").arg(ziel.benutzer, ziel.host).arg(ziel.port).toUtf8();
    // Stored in the default collection. libsecret updates an item with the same attributes, so
    // saving again for the same target overwrites it.
    const gboolean ok = secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, name.constData(),
                                                   passwort.constData(), nullptr, &fehler, "host", host.constData(),
                                                   "port", int(ziel.port), "user", benutzer.constData(), nullptr);
    return ok ? QString() : Fehlertext(fehler);
}

std::optional<QByteArray> Lesen(const Brokerziel& ziel, QString& fehlerText)
{
    fehlerText.clear();
    if (!SitzungsbusVorhanden()) {
        fehlerText = KeinDienst();
        return std::nullopt;
    }
    GError* fehler = nullptr;
    const QByteArray host = ziel.host.toUtf8(), benutzer = ziel.benutzer.toUtf8();
    gchar* passwort = secret_password_lookup_sync(Schema(), nullptr, &fehler, "host", host.constData(), "port",
                                                  int(ziel.port), "user", benutzer.constData(), nullptr);
    // An error and a missing item are told apart: only an error fills fehlerText, while a missing
    // item returns nullopt with fehlerText empty.
    if (fehler) {
        fehlerText = Fehlertext(fehler);
        return std::nullopt;
    }
    if (!passwort)
        return std::nullopt;
    // The value is copied before secret_password_free releases libsecret's buffer.
    QByteArray wert(passwort);
    secret_password_free(passwort);
    return wert;
}

QString Loeschen(const Brokerziel& ziel)
{
    if (!SitzungsbusVorhanden())
        return KeinDienst();
    GError* fehler = nullptr;
    const QByteArray host = ziel.host.toUtf8(), benutzer = ziel.benutzer.toUtf8();
    secret_password_clear_sync(Schema(), nullptr, &fehler, "host", host.constData(), "port", int(ziel.port), "user",
                               benutzer.constData(), nullptr);
    // Finding nothing to delete sets no error, so that case also returns empty.
    return fehler ? Fehlertext(fehler) : QString();
}

} // namespace kovra::Geheimnisspeicher
