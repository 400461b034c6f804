#pragma once

// A real mosquitto broker for tests: on a free loopback port, with a
// configuration the test writes, persistence in the test's folder, stopped
// (and its session saved) by SIGTERM.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <arpa/inet.h>
#include <pwd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace kovra::test {

inline QString MosquittoPfad()
{
    return QStandardPaths::findExecutable(QStringLiteral("mosquitto"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"),
                                           QStringLiteral("/usr/local/sbin"), QStringLiteral("/usr/local/bin")});
}

// A loopback port nobody listens on now.
inline int FreierPort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t laenge = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &laenge) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

inline bool PortNimmtAn(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

class Brokerprozess {
public:
    // `zusatz`: configuration lines for the listener (TLS files, passwords).
    Brokerprozess(const QString& ordner, QString zusatz = {})
        : m_ordner(ordner), m_zusatz(std::move(zusatz)), m_port(FreierPort())
    {
    }
    ~Brokerprozess() { Stoppen(); }

    int Port() const { return m_port; }

    bool Starten()
    {
        QFile conf(m_ordner + QStringLiteral("/mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // Started as root, mosquitto would become the user "mosquitto", who
        // may not enter the test's private folder.
        const passwd* nutzer = ::getpwuid(::getuid());
        conf.write(QStringLiteral("user %1\n").arg(QString::fromLocal8Bit(nutzer ? nutzer->pw_name : "root")).toUtf8());
        conf.write(QStringLiteral("listener %1 127.0.0.1\n"
                                  "persistence true\n"
                                  "persistence_location %2/\n"
                                  "autosave_interval 0\n"
                                  "max_queued_messages 0\n"
                                  "max_inflight_messages 100\n"
                                  "log_dest file %2/mosquitto.log\n"
                                  "%3\n")
                       .arg(m_port)
                       .arg(m_ordner, m_zusatz.isEmpty() ? QStringLiteral("allow_anonymous true") : m_zusatz)
                       .toUtf8());
        conf.close();
        m_prozess.setProcessChannelMode(QProcess::MergedChannels);
        m_prozess.start(MosquittoPfad(), {QStringLiteral("-c"), conf.fileName()});
        if (!m_prozess.waitForStarted(5000))
            return false;
        for (int i = 0; i < 100; ++i) {
            if (PortNimmtAn(m_port))
                return true;
            if (m_prozess.state() != QProcess::Running)
                return false;
            QThread::msleep(50);
        }
        return false;
    }

    // SIGTERM: the broker saves its sessions and retained messages.
    void Stoppen()
    {
        if (m_prozess.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_prozess.processId()), SIGTERM);
        if (!m_prozess.waitForFinished(10000)) {
            m_prozess.kill();
            m_prozess.waitForFinished(5000);
        }
    }

    QString Ausgabe() { return QString::fromUtf8(m_prozess.readAll()); }

private:
    QString m_ordner;
    QString m_zusatz;
    int m_port;
    QProcess m_prozess;
};

} // namespace kovra::test
