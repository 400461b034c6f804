#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace kovra {

// Keeps one running program per user. The first start listens on a socket in
// the user's private runtime folder; a second start hands its command line to
// the first, which comes to the front and opens the files, and then ends.
class EinzelInstanz : public QObject {
    Q_OBJECT
public:
    explicit EinzelInstanz(QObject* parent = nullptr);
    ~EinzelInstanz() override;

    // True when another instance took the command line: this one should end.
    bool AnErsteUebergeben(const QString& befehlszeile);

    // Starts listening; false when the socket cannot be created.
    bool Lauschen();

    static QString SocketPfad();

signals:
    void befehlszeileEmpfangen(const QString& befehlszeile);

private:
    void NeueVerbindung();
    QLocalServer* m_server = nullptr;
};

} // namespace kovra
