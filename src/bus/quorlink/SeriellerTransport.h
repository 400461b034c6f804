#pragma once

#include "bus/quorlink/Transport.h"

#include <QElapsedTimer>
#include <QSerialPort>

#include <memory>

namespace kovra::quorlink {

// The bus over a serial port (a real one or a pseudo-terminal). Requests and
// answers are frames of docs/quorlink-protocol.md; every wait is bounded by
// the answer time of the line.
class SeriellerTransport : public Transport {
public:
    // Opens the device; on failure returns nothing and sets `fehler`
    // (R_PortFehlt, R_KeinZugriff, R_PortBelegt).
    static std::unique_ptr<SeriellerTransport> Oeffnen(const QString& pfad, int baud, int16_t& fehler);

    int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) override;
    int16_t Aufzaehlen(uint8_t leitung, std::vector<rahmen::Antwort>& geraete) override;
    void SetzeZusatzverzoegerung(int millisekunden) override { m_zusatzMs = millisekunden; }

    // Bytes that crossed the line so far, both ways.
    qint64 BytesGesendet() const { return m_gesendet; }
    qint64 BytesEmpfangen() const { return m_empfangen; }

private:
    explicit SeriellerTransport(int baud);

    bool Senden(const QByteArray& rahmen);
    // Reads one answer frame; returns 0 or a transport error.
    int16_t AntwortLesen(rahmen::Antwort& antwort, qint64 fristMs);
    // Drops what the line still brings until it has been quiet for a while.
    void Leeren();
    double Bytezeit() const { return 10.0 / m_baud * 1000.0; } // ms per byte

    QSerialPort m_port;
    QByteArray m_puffer;
    int m_baud;
    int m_zusatzMs = 0;
    qint64 m_gesendet = 0;
    qint64 m_empfangen = 0;
};

} // namespace kovra::quorlink
