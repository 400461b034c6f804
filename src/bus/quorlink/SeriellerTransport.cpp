#include "bus/quorlink/SeriellerTransport.h"

#include "bus/quorlink/Codes.h"
#include "bus/quorlink/Funktionstabelle.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <set>
#include <unistd.h>

namespace kovra::quorlink {
namespace {

// An instrument answers within this time after a request has reached it.
constexpr qint64 kAntwortzeitMs = 100;
// A frame's rest may take twice its wire time and this much more: USB
// adapters hand bytes on in bursts, and a busy computer reads late. The
// line counts as quiet after this long without a byte.
constexpr qint64 kNachlaufMs = 100;

// QSerialPort reports a port that another program holds exclusively like a
// missing permission; telling them apart needs the file's own permissions.
int16_t OeffnungsfehlerCode(const QSerialPort& port, const QString& pfad)
{
    switch (port.error()) {
    case QSerialPort::PermissionError:
        return ::access(QFile::encodeName(pfad).constData(), R_OK | W_OK) == 0 ? int16_t(R_PortBelegt)
                                                                               : int16_t(R_KeinZugriff);
    case QSerialPort::OpenError: return R_PortBelegt;
    default: return R_PortFehlt;
    }
}

// A device that went away (an adapter pulled, the other side of a
// pseudo-terminal closed) fails every read and write at once: the exchange
// ends with R_PortFehlt instead of being waited out and repeated.
bool Weg(const QSerialPort& port)
{
    switch (port.error()) {
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::DeviceNotFoundError: return true;
    default: return !port.isOpen();
    }
}

} // namespace

SeriellerTransport::SeriellerTransport(int baud, bool echo) : m_baud(baud > 0 ? baud : 38400), m_echo(echo)
{
}

std::unique_ptr<SeriellerTransport> SeriellerTransport::Oeffnen(const QString& pfad, int baud, int16_t& fehler,
                                                                bool echo)
{
    std::unique_ptr<SeriellerTransport> t(new SeriellerTransport(baud, echo));
    t->m_port.setPortName(pfad);
    if (!t->m_port.open(QIODevice::ReadWrite)) {
        fehler = OeffnungsfehlerCode(t->m_port, pfad);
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

qint64 SeriellerTransport::Drahtzeit(qsizetype bytes) const
{
    return qint64(std::ceil(double(bytes) * 10.0 * 1000.0 / m_baud));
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
    const QDeadlineTimer frist(kAntwortzeitMs + Drahtzeit(rahmen.size()));
    while (m_port.bytesToWrite() > 0) {
        if (frist.hasExpired() || !m_port.waitForBytesWritten(int(frist.remainingTime())))
            return false;
    }
    return true;
}

bool SeriellerTransport::LeseBis(qsizetype anzahl, const QDeadlineTimer& frist)
{
    while (m_puffer.size() < anzahl) {
        // Bytes the port took in while the request was being written (a
        // fast device, an adapter's echo) wait in its buffer and would not
        // wake a wait for new ones.
        if (m_port.bytesAvailable() == 0
            && (frist.hasExpired() || !m_port.waitForReadyRead(int(std::max<qint64>(1, frist.remainingTime())))))
            return false;
        const QByteArray neu = m_port.readAll();
        m_empfangen += neu.size();
        m_puffer += neu;
    }
    return true;
}

void SeriellerTransport::LeseBisRuhe(const QDeadlineTimer& ende, qint64 ruheMs)
{
    // A line that never goes quiet (a babbling device) is left at the deadline.
    while (!ende.hasExpired()
           && (m_port.bytesAvailable() > 0
               || m_port.waitForReadyRead(int(std::clamp<qint64>(ende.remainingTime(), 1, ruheMs))))) {
        const QByteArray neu = m_port.readAll();
        m_empfangen += neu.size();
        m_puffer += neu;
    }
}

void SeriellerTransport::Leeren(qint64 maxMs)
{
    m_puffer.clear();
    LeseBisRuhe(QDeadlineTimer(maxMs), kNachlaufMs);
    m_puffer.clear();
}

int16_t SeriellerTransport::EchoUeberspringen(const QByteArray& rahmen, const QDeadlineTimer& frist)
{
    if (!LeseBis(rahmen.size(), frist))
        return m_puffer.isEmpty() ? R_KeineAntwort : R_AntwortUnvollstaendig;
    // Another sender on the line at the same time garbles the echo.
    if (!m_puffer.startsWith(rahmen))
        return R_AntwortGestoert;
    m_puffer.remove(0, rahmen.size());
    return R_Erfolg;
}

int16_t SeriellerTransport::AntwortLesen(rahmen::Antwort& antwort, const QDeadlineTimer& erstesByte,
                                         const QDeadlineTimer& ende, qsizetype maxLaenge)
{
    if (!LeseBis(1, erstesByte))
        return R_KeineAntwort;
    QDeadlineTimer frist = ende;
    qsizetype bekannt = 0;
    for (;;) {
        qsizetype laenge = 0;
        switch (rahmen::Dekodieren(m_puffer, antwort, laenge)) {
        case rahmen::Lage::Vollstaendig:
            if (laenge > maxLaenge)
                return R_AntwortUnpassend;
            m_puffer.remove(0, laenge);
            return R_Erfolg;
        case rahmen::Lage::Gestoert: return GestoerteAntwort(ende);
        case rahmen::Lage::BrauchtMehr:
            // A header announcing more than the request can bring is refused
            // at once instead of waited for.
            if (m_puffer.size() >= rahmen::kAntwortKopf && laenge > maxLaenge)
                return R_AntwortUnpassend;
            // Once the header tells the frame's length, its rest gets twice
            // its own wire time, within the exchange's deadline; the length
            // grows when the list of exceptions is announced.
            if (m_puffer.size() >= rahmen::kAntwortKopf && laenge > bekannt) {
                bekannt = laenge;
                frist = std::min(ende, QDeadlineTimer(2 * Drahtzeit(laenge - m_puffer.size()) + kNachlaufMs));
            }
            break;
        }
        if (!LeseBis(std::max(laenge, m_puffer.size() + 1), frist))
            return R_AntwortUnvollstaendig;
    }
}

int16_t SeriellerTransport::GestoerteAntwort(const QDeadlineTimer& ende)
{
    // A frame whose checksum holds over a broken value buffer was sent that
    // way: it is an answer that does not fit, not a line fault. Its rest is
    // taken until the line is quiet and the whole is checked.
    if (m_puffer.size() < rahmen::kAntwortKopf || uint8_t(m_puffer.front()) != rahmen::kAntwortStart)
        return R_AntwortGestoert;
    LeseBisRuhe(ende, 4 * Drahtzeit(16) + 20);
    return rahmen::CrcStimmt(m_puffer) ? int16_t(R_AntwortUnpassend) : int16_t(R_AntwortGestoert);
}

int16_t SeriellerTransport::Austausch(const rahmen::Anfrage& anfrage, rahmen::Antwort& antwort)
{
    const QByteArray rahmen = rahmen::Kodieren(anfrage);
    const qsizetype maxLaenge = MaxAntwortlaenge(anfrage);
    // Both deadlines count from the request on its way: the first byte of the
    // answer within the answer time after the request has crossed the line
    // (twice, when the adapter echoes it), the whole answer within twice the
    // wire time of the longest answer the request can bring after that.
    const qint64 anfrageMs = Drahtzeit(rahmen.size()) * (m_echo ? 2 : 1);
    const qint64 ersteMs = anfrageMs + kAntwortzeitMs + m_zusatzMs;
    const qint64 gesamtMs = ersteMs + 2 * Drahtzeit(maxLaenge) + kNachlaufMs;
    const QDeadlineTimer erstesByte(ersteMs), ende(gesamtMs);
    ++m_anfragen;
    m_port.clearError();
    if (!Senden(rahmen))
        return Weg(m_port) ? int16_t(R_PortFehlt) : int16_t(R_KeineAntwort);
    int16_t rc = m_echo ? EchoUeberspringen(rahmen, erstesByte) : int16_t(R_Erfolg);
    if (rc == R_Erfolg)
        rc = AntwortLesen(antwort, erstesByte, ende, maxLaenge);
    // A late answer to an earlier request carries another request number,
    // whatever its address or function (the previous channel's, say): it is
    // passed over, this request's own answer may still follow.
    for (int spaet = 0; rc == R_Erfolg && spaet < 3 && antwort.param != anfrage.param; ++spaet)
        rc = AntwortLesen(antwort, erstesByte, ende, maxLaenge);
    if (rc == R_Erfolg && (antwort.adresse != anfrage.adresse || antwort.funktion != anfrage.funktion))
        rc = R_FalscheAntwort;
    if (rc != R_Erfolg && Weg(m_port))
        return R_PortFehlt;
    if (rc != R_Erfolg && rc != R_KeineAntwort)
        Leeren(2 * Drahtzeit(maxLaenge) + kNachlaufMs);
    return rc;
}

int16_t SeriellerTransport::Scannen(uint8_t leitung, Scanergebnis& ergebnis)
{
    ergebnis = {};
    const rahmen::Anfrage anfrage = rahmen::Scananfrage(leitung);
    const QByteArray rahmen = rahmen::Kodieren(anfrage);
    // Every device has its own slot; the scan ends when the last slot is over.
    const double schlitzMs = rahmen::ScanSchlitzMs(m_baud);
    const qint64 dauerMs = Drahtzeit(rahmen.size()) * (m_echo ? 2 : 1)
                           + qint64(std::ceil((rahmen::kScanSchlitze + 1) * schlitzMs)) + kAntwortzeitMs + m_zusatzMs;
    const QDeadlineTimer ende(dauerMs);
    m_port.clearError();
    if (!Senden(rahmen))
        return Weg(m_port) ? int16_t(R_PortFehlt) : int16_t(R_KeineAntwort);
    if (m_echo && EchoUeberspringen(rahmen, ende) != R_Erfolg)
        return R_AntwortGestoert;
    const qsizetype hoechstens = rahmen::kScanSchlitze * MaxAntwortlaenge(anfrage);
    if (!LeseBis(hoechstens, ende) && Weg(m_port)) {
        m_puffer.clear();
        return R_PortFehlt;
    }

    // Frames are picked out of what came; bytes that are no frame (a
    // garbled answer, two answers colliding, noise) cost the device of that
    // slot, not the scan. A run of such bytes counts as one garbled answer.
    std::set<uint16_t> gesehen;
    bool imMuell = false;
    for (qsizetype pos = 0; pos < m_puffer.size();) {
        rahmen::Antwort a;
        qsizetype laenge = 0;
        const auto lage = rahmen::Dekodieren(QByteArrayView(m_puffer).sliced(pos), a, laenge);
        const uint32_t erste = anfrage.r;
        const bool imBereich = a.adresse >= erste && a.adresse < erste + rahmen::kScanSchlitze;
        if (lage != rahmen::Lage::Vollstaendig) {
            if (!imMuell)
                ++ergebnis.gestoert;
            imMuell = true;
            ++pos;
            continue;
        }
        imMuell = false;
        pos += laenge;
        // A whole frame that is no scan answer (a late answer to an earlier
        // request) is passed over, not counted as a collision.
        if (a.funktion != anfrage.funktion || !imBereich || !a.werte.zahlen.empty() || a.werte.alsBytes)
            continue;
        if (gesehen.insert(a.adresse).second)
            ergebnis.antworten.push_back(a);
    }
    m_puffer.clear();
    std::sort(ergebnis.antworten.begin(), ergebnis.antworten.end(),
              [](const rahmen::Antwort& a, const rahmen::Antwort& b) { return a.adresse < b.adresse; });
    return R_Erfolg;
}

} // namespace kovra::quorlink
