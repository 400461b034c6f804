#include "app/EinzelInstanz.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

namespace kovra {
namespace {

constexpr int kWartezeitMs = 1000;
// A command line holds two paths; anything far longer is not ours.
constexpr qint64 kMaxNachricht = 64 * 1024;

} // namespace

EinzelInstanz::EinzelInstanz(QObject* parent)
    : QObject(parent)
{
}

EinzelInstanz::~EinzelInstanz() = default;

QString EinzelInstanz::SocketPfad()
{
    // The runtime folder belongs to the user alone (mode 0700), so no other
    // user can reach the socket.
    QString ordner = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (ordner.isEmpty())
        ordner = QDir::tempPath();
    return ordner + QStringLiteral("/kovralog.instance");
}

bool EinzelInstanz::AnErsteUebergeben(const QString& befehlszeile)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPfad());
    if (!socket.waitForConnected(kWartezeitMs))
        return false;
    socket.write(befehlszeile.toUtf8() + '\n');
    socket.waitForBytesWritten(kWartezeitMs);
    socket.disconnectFromServer();
    return true;
}

bool EinzelInstanz::Lauschen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &EinzelInstanz::NeueVerbindung);
    if (m_server->listen(SocketPfad()))
        return true;
    // A socket left behind by a crashed run answers nobody: replace it.
    QLocalServer::removeServer(SocketPfad());
    return m_server->listen(SocketPfad());
}

void EinzelInstanz::NeueVerbindung()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->bytesAvailable() > kMaxNachricht) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QString zeile = QString::fromUtf8(socket->readLine()).chopped(1);
            socket->disconnectFromServer();
            emit befehlszeileEmpfangen(zeile);
        });
    }
}

} // namespace kovra
