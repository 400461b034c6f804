#include "bus/quorlink/SeriellerTransport.h"

#include "bus/quorlink/Codes.h"

#include <cmath>

namespace kovra::quorlink {
namespace {

// An instrument answers within this time after a request has reached it.
constexpr qint64 kAntwortzeitMs = 100;
// Once a frame has begun, its rest may take twice its wire time and this
// much more: USB adapters hand bytes on in bursts, and a busy computer
// reads late.
constexpr qint64 kNachlaufMs = 100;

qint64 Restzeit(const QElapsedTimer& uhr, qint64 fristMs)
{
    return std::max<qint64>(0, fristMs - uhr.elapsed());
}

} // namespace

SeriellerTransport::SeriellerTransport(int baud)
    : m_baud(baud > 0 ? baud : 38400)
{
}

std::unique_ptr<SeriellerTransport> SeriellerTransport::Oeffnen(const QString& pfad, int baud, int16_t& fehler)
{
    std::unique_ptr<SeriellerTransport> t(new SeriellerTransport(baud));
    t->m_port.setPortName(pfad);
    if (!t->m_port.open(QIODevice::ReadWrite)) {
        switch (t->m_port.error()) {
        case QSerialPort::PermissionError: fehler = R_KeinZugriff; break;
        case QSerialPort::OpenError: fehler = R_PortBelegt; break;
        default: fehler = R_PortFehlt; break;
        }
        return nullptr;
    }
    // A pseudo-terminal ignores these; a real line needs them.
    t->m_port.setBaudRate(t->m_baud);
    t->m_port.setDataBits(QSerialPort::Data8);
    t->m_port.setParity(QSerialPort::NoParity);
    t->m_port.setStopBits(QSerialPort::OneStop);
    t->m_port.setFlowControl(QSerialPort::NoFlowControl);
    t->m_port.clear();
    fehler = R_Erfolg;
    return t;
}

bool SeriellerTransport::Senden(const QByteArray& rahmen)
{
    // Whatever is left from an earlier exchange would be taken for the answer.
    m_puffer.clear();
    m_port.clear(QSerialPort::Input);
    m_port.readAll();
    if (m_port.write(rahmen) != rahmen.size())
        return false;
    m_gesendet += rahmen.size();
    const qint64 frist = kAntwortzeitMs + qint64(std::ceil(rahmen.size() * Bytezeit()));
    while (m_port.bytesToWrite() > 0) {
        if (!m_port.waitForBytesWritten(int(frist)))
            return false;
    }
    return true;
}

void SeriellerTransport::Leeren()
{
    m_puffer.clear();
    while (m_port.waitForReadyRead(int(kNachlaufMs)))
        m_port.readAll();
}

int16_t SeriellerTransport::AntwortLesen(rahmen::Antwort& antwort, qint64 fristMs)
{
    QElapsedTimer uhr;
    uhr.start();
    bool kopfDa = false;
    for (;;) {
        qsizetype laenge = 0;
        if (!m_puffer.isEmpty()) {
            switch (rahmen::Dekodiere(m_puffer, antwort, laenge)) {
            case rahmen::Lage::Vollstaendig:
                m_puffer.remove(0, laenge);
                return R_Erfolg;
            case rahmen::Lage::Gestoert:
                Leeren();
                return R_AntwortGestoert;
            case rahmen::Lage::BrauchtMehr:
                if (!kopfDa && m_puffer.size() >= rahmen::kAntwortKopf) {
                    // The header tells how long the frame is: allow its wire time.
                    kopfDa = true;
                    const qint64 rest = laenge - m_puffer.size();
                    fristMs = uhr.elapsed() + qint64(std::ceil(rest * Bytezeit() * 2)) + kNachlaufMs;
                }
                break;
            }
        }
        const qint64 rest = Restzeit(uhr, fristMs);
        if (rest == 0 || !m_port.waitForReadyRead(int(rest))) {
            const bool angefangen = !m_puffer.isEmpty();
            Leeren();
            return angefangen ? R_AntwortUnvollstaendig : R_KeineAntwort;
        }
        const QByteArray neu = m_port.readAll();
        m_empfangen += neu.size();
        m_puffer += neu;
    }
}

int16_t SeriellerTransport::Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    const QByteArray rahmen = rahmen::Kodiere(anfrage);
    if (!Senden(rahmen))
        return R_KeineAntwort;
    const int16_t rc = AntwortLesen(antwort, kAntwortzeitMs + m_zusatzMs);
    if (rc != R_Erfolg)
        return rc;
    if (antwort.adresse != anfrage.adresse || antwort.funktion != anfrage.funktion) {
        Leeren();
        return R_FalscheAntwort;
    }
    return R_Erfolg;
}

int16_t SeriellerTransport::Aufzaehlen(uint8_t leitung, std::vector<rahmen::Antwort>& geraete)
{
    geraete.clear();
    rahmen::Anfrage anfrage;
    anfrage.adresse = 0;
    anfrage.funktion = rahmen::kFunktionAufzaehlen;
    anfrage.leitung = leitung;
    if (!Senden(rahmen::Kodiere(anfrage)))
        return R_KeineAntwort;
    // Devices answer one after another; the scan ends when the line stays quiet.
    for (;;) {
        rahmen::Antwort antwort;
        const int16_t rc = AntwortLesen(antwort, kAntwortzeitMs + m_zusatzMs);
        if (rc == R_KeineAntwort)
            break;
        if (rc != R_Erfolg)
            return rc;
        if (antwort.rueckgabe < 0)
            return antwort.rueckgabe;
        geraete.push_back(antwort);
    }
    return int16_t(geraete.size());
}

} // namespace kovra::quorlink
