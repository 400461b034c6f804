#pragma once

#include <QByteArrayView>
#include <QString>

#include <QtGlobal>

#include <memory>

class QFileDevice;

namespace kovra {

// Flushes a file being written to the disk on a thread of its own, a few MB
// at a time, while the caller goes on making and writing bytes: the flush a
// safe save ends with then waits only for the last few MB instead of all.
// The thread mostly waits for the disk and costs no processor time to speak
// of. Ends (and waits for its last flush) at Beenden() or when it goes out
// of scope.
class Plattenabgleich {
public:
    // `datei` stays open while the Plattenabgleich lives.
    explicit Plattenabgleich(QFileDevice& datei);
    ~Plattenabgleich();
    Plattenabgleich(const Plattenabgleich&) = delete;
    Plattenabgleich& operator=(const Plattenabgleich&) = delete;

    // Tells that `bytes` more were written.
    void Geschrieben(qint64 bytes);

    // Ends the thread after its last flush. False when a flush failed: the
    // kernel reports a write error only once, so the final flush could pass
    // while earlier data never reached the disk, and the file must not be kept.
    bool Beenden();
    // Why a flush failed; empty while none did.
    QString Fehler() const;

private:
    struct Innen;
    std::unique_ptr<Innen> m;
};

// Every file the program writes goes through here. A regular or new file is
// replaced only when all was written and flushed to the disk, so a failure
// leaves the old one as it was. A FIFO or a device is written directly:
// renaming over it would replace it by a regular file.
class Zieldatei {
public:
    explicit Zieldatei(const QString& pfad);
    ~Zieldatei();

    // Writes `bytes` as the whole file. Empty on success, else the system's
    // reason.
    static QString Alles(const QString& pfad, QByteArrayView bytes);

    bool Oeffnen();
    bool Schreiben(QByteArrayView stueck);
    // Puts the file in place; false when that failed (nothing replaced).
    bool Abschliessen();
    // The system's reason of the last failure ("No space left on device").
    QString Fehler() const { return m_fehler; }

private:
    bool Misslungen();
    bool Misslungen(const QString& grund);

    QString m_pfad;
    std::unique_ptr<QFileDevice> m_datei;
    bool m_direkt = false;
    std::unique_ptr<Plattenabgleich> m_abgleich;
    QString m_fehler;
};

// "Cannot write <file>: <reason>", the message of a failed write.
QString Schreibfehler(const QString& pfad, const QString& grund);

} // namespace kovra
