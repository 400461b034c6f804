#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// qdxsim serving a bus on a pseudo-terminal for the length of a test.
class QdxsimProzess {
public:
    explicit QdxsimProzess(const QStringList& argumente)
    {
        m_prozess.setProcessChannelMode(QProcess::SeparateChannels);
        m_prozess.start(QStringLiteral(QDXSIM_PFAD), QStringList{QStringLiteral("--pty")} + argumente);
        if (m_prozess.waitForStarted(10000) && m_prozess.waitForReadyRead(10000))
            m_pfad = QString::fromLocal8Bit(m_prozess.readLine()).trimmed();
    }
    ~QdxsimProzess()
    {
        m_prozess.terminate();
        if (!m_prozess.waitForFinished(5000))
            m_prozess.kill();
    }
    // Kills qdxsim at once, as when an adapter is pulled: no clean close.
    void Toeten()
    {
        m_prozess.kill();
        m_prozess.waitForFinished(5000);
    }
    // The pty the bus is served on; empty when qdxsim did not start.
    const QString& Pfad() const { return m_pfad; }
    QString Fehlerausgabe() { return QString::fromLocal8Bit(m_prozess.readAllStandardError()); }

private:
    QProcess m_prozess;
    QString m_pfad;
};
