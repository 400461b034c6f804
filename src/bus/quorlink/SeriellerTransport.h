#pragma once

#include "bus/quorlink/Transport.h"

#include <QDeadlineTimer>
#include <QSerialPort>

#include <memory>

namespace kovra::quorlink {

// The bus over a serial port (a real one or a pseudo-terminal). Requests and
// answers are frames of docs/quorlink-protocol.md. Every exchange, every
// drain of the line and the scan end at an absolute deadline, whatever the
// line brings.
class SeriellerTransport : public Transport {
public:
    // Opens the device; on failure returns nothing and sets `fehler`
    // (R_PortFehlt, R_KeinZugriff, R_PortBelegt). `echo`: the adapter hears
    // its own transmission (RS-485), so each request comes back first.
    static std::unique_ptr<SeriellerTransport> Oeffnen(const QString& pfad, int baud, int16_t& fehler,
                                                       bool echo = false);

    int16_t Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort) override;
    int16_t Scannen(uint8_t leitung, Scanergebnis& ergebnis) override;
    void SetzeZusatzverzoegerung(int millisekunden) override { m_zusatzMs = millisekunden; }

    // Bytes that crossed the line so far, both ways.
    qint64 BytesGesendet() const { return m_gesendet; }
    qint64 BytesEmpfangen() const { return m_empfangen; }
    // Requests sent so far, repeats included.
    qint64 Anfragen() const { return m_anfragen; }

private:
    SeriellerTransport(int baud, bool echo);

    bool Senden(const QByteArray& rahmen);
    // Reads until the buffer holds `anzahl` bytes or the deadline passes.
    bool LeseBis(qsizetype anzahl, const QDeadlineTimer& frist);
    // Takes the request's own bytes off the front of the buffer.
    int16_t EchoUeberspringen(const QByteArray& rahmen, const QDeadlineTimer& frist);
    // Reads one answer frame of at most `maxLaenge` bytes; 0 or a transport error.
    int16_t AntwortLesen(rahmen::Antwort& antwort, const QDeadlineTimer& erstesByte, const QDeadlineTimer& ende,
                         qsizetype maxLaenge);
    // What a frame that is no frame was: garbled (-25), or sent with a
    // valid checksum over a broken value buffer (-29).
    int16_t GestoerteAntwort(const QDeadlineTimer& ende);
    // Drops what the line still brings until it has been quiet for a while,
    // at most for `maxMs`.
    void Leeren(qint64 maxMs);
    // Takes what the line brings into the buffer until it has been quiet for
    // `ruheMs` or the deadline passes.
    void LeseBisRuhe(const QDeadlineTimer& ende, qint64 ruheMs);
    qint64 Drahtzeit(qsizetype bytes) const; // ms on the line, rounded up

    QSerialPort m_port;
    QByteArray m_puffer;
    int m_baud;
    bool m_echo;
    int m_zusatzMs = 0;
    qint64 m_gesendet = 0;
    qint64 m_empfangen = 0;
    qint64 m_anfragen = 0;
};

} // namespace kovra::quorlink
