#pragma once

#include "app/Warteschlange.h"

#include <QObject>
#include <QString>

class QLocalServer;

namespace kovra {

// Keeps one running program per user. The first start listens on a socket in
// the user's private folder (Privatordner.h); a second start hands its command
// line to the first, which comes to the front and opens the files, and then
// ends.
class EinzelInstanz : public QObject {
    Q_OBJECT
public:
    // `ordner`: the folder of the socket; empty takes the user's private
    // folder in the runtime folder.
    explicit EinzelInstanz(const QString& ordner = {}, QObject* parent = nullptr);
    ~EinzelInstanz() override;

    // Hands the command line to a running instance (true: this one should
    // end), or else listens as the first. Under a lock in the folder, so two
    // starts within milliseconds never both listen, and neither removes the
    // other's socket.
    bool UebergebenOderLauschen(const QString& befehlszeile);

    // True when another instance of this user took the command line.
    bool AnErsteUebergeben(const QString& befehlszeile);

    // Starts listening; false when the socket cannot be created.
    bool Lauschen();

    // Command lines received so far (the start-up dialogs may still run)
    // wait; from this call on they are delivered, the waiting ones first.
    void Zustellen();

    QString SocketPfad() const;
    // Why there is no private folder (then every start runs on its own).
    QString Fehler() const { return m_fehler; }

signals:
    void befehlszeileEmpfangen(const QString& befehlszeile);

private:
    void NeueVerbindung();

    QString m_ordner;
    QString m_fehler;
    QLocalServer* m_server = nullptr;
    Warteschlange m_warteschlange;
};

} // namespace kovra
