#include "app/EinzelInstanz.h"

#include "app/Privatordner.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

namespace kovra {
namespace {

constexpr int kWartezeitMs = 1000;
// Another start decides within milliseconds; one that hangs longer is not
// waited for.
constexpr int kSperrzeitMs = 5000;
// A command line holds a few paths; anything far longer is not ours.
constexpr qint64 kMaxNachricht = 64 * 1024;

} // namespace

EinzelInstanz::EinzelInstanz(const QString& ordner, QObject* parent)
    : QObject(parent)
    , m_ordner(ordner)
    , m_warteschlange([this](const QString& zeile) { emit befehlszeileEmpfangen(zeile); })
{
    if (m_ordner.isEmpty()) {
        const Privatordner privat = PrivatenOrdnerSichern(LaufzeitBasis());
        m_ordner = privat.pfad;
        m_fehler = privat.fehler;
    }
}

EinzelInstanz::~EinzelInstanz() = default;

QString EinzelInstanz::SocketPfad() const
{
    return m_ordner.isEmpty() ? QString() : m_ordner + QStringLiteral("/instance");
}

bool EinzelInstanz::UebergebenOderLauschen(const QString& befehlszeile)
{
    if (m_ordner.isEmpty())
        return false;
    QLockFile sperre(m_ordner + QStringLiteral("/instance.lock"));
    sperre.tryLock(kSperrzeitMs);
    if (AnErsteUebergeben(befehlszeile))
        return true;
    Lauschen();
    return false;
}

bool EinzelInstanz::AnErsteUebergeben(const QString& befehlszeile)
{
    if (m_ordner.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(SocketPfad());
    if (!socket.waitForConnected(kWartezeitMs))
        return false;
    // The folder keeps other users out; this keeps out one who got in anyway
    // (root), so the command line never reaches a stranger.
    if (!PartnerIstNutzer(socket.socketDescriptor()))
        return false;
    socket.write(befehlszeile.toUtf8() + '\n');
    socket.waitForBytesWritten(kWartezeitMs);
    socket.disconnectFromServer();
    return true;
}

bool EinzelInstanz::Lauschen()
{
    if (m_ordner.isEmpty())
        return false;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &EinzelInstanz::NeueVerbindung);
    if (m_server->listen(SocketPfad()))
        return true;
    // A socket left behind by a crashed run answers nobody: replace it.
    QLocalServer::removeServer(SocketPfad());
    return m_server->listen(SocketPfad());
}

void EinzelInstanz::Zustellen()
{
    m_warteschlange.Bereit();
}

void EinzelInstanz::NeueVerbindung()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PartnerIstNutzer(socket->socketDescriptor())) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxNachricht) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QString zeile = QString::fromUtf8(socket->readLine()).chopped(1);
            socket->disconnectFromServer();
            m_warteschlange.Annehmen(zeile);
        });
    }
}

} // namespace kovra
