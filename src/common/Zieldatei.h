#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>

class QFileDevice;

namespace kovra {

// A file a command writes. A regular or new file is replaced only when all
// was written, so a failure leaves the old one as it was. A FIFO or a device
// is written directly: renaming over it would replace it by a regular file.
class Zieldatei {
public:
    explicit Zieldatei(const QString& pfad);
    ~Zieldatei();

    bool Oeffnen();
    bool Schreiben(QByteArrayView stueck);
    // Puts the file in place; false when that failed (nothing replaced).
    bool Abschliessen();
    // The system's reason of the last failure ("No space left on device").
    QString Fehler() const { return m_fehler; }

private:
    bool Misslungen();

    QString m_pfad;
    std::unique_ptr<QFileDevice> m_datei;
    bool m_direkt = false;
    QString m_fehler;
};

} // namespace kovra
