#include "sim/Leitung.h"

#include <algorithm>
#include <thread>

namespace kovra::sim {
namespace {

// Walks the bytes of all sections in order with the time each is complete
// on the wire; `tu(index, zeit)` is called for every byte.
template <typename Tu>
void JedesByte(const std::vector<Abschnitt>& abschnitte, double bytezeit, Tu tu)
{
    qsizetype index = 0;
    for (const Abschnitt& a : abschnitte) {
        for (qsizetype i = 0; i < a.laenge; ++i)
            tu(index++, a.beginnMs + double(i + 1) * bytezeit);
    }
}

void Anhaengen(std::vector<Stueck>& aus, qsizetype bis, double zeit)
{
    if (!aus.empty() && aus.back().bis >= bis)
        return;
    aus.push_back(Stueck{bis, aus.empty() ? zeit : std::max(zeit, aus.back().zeitMs)});
}

} // namespace

const char* LeitungsartName(Leitungsart art)
{
    switch (art) {
    case Leitungsart::Ganz: return "ganz";
    case Leitungsart::Uart: return "uart";
    case Leitungsart::Usb1: return "usb1";
    case Leitungsart::Usb16: return "usb16";
    case Leitungsart::Zufall: return "zufall";
    }
    return "ganz";
}

std::optional<Leitungsart> LeitungsartAusName(std::string_view name)
{
    for (const Leitungsart art : kAlleLeitungsarten) {
        if (name == LeitungsartName(art))
            return art;
    }
    return std::nullopt;
}

Leitung::Leitung(Leitungsart art, int baud, uint64_t saat) : m_art(art), m_baud(std::max(0, baud)), m_zufall(saat)
{
}

std::vector<Stueck> Leitung::Zerlegen(const std::vector<Abschnitt>& abschnitte)
{
    std::vector<Stueck> aus;
    switch (m_art) {
    case Leitungsart::Ganz: Ganz(abschnitte, aus); break;
    case Leitungsart::Uart: Uart(abschnitte, aus); break;
    case Leitungsart::Usb1: Usb(abschnitte, 1.0, aus); break;
    case Leitungsart::Usb16: Usb(abschnitte, 16.0, aus); break;
    case Leitungsart::Zufall: Zufall(abschnitte, aus); break;
    }
    return aus;
}

void Leitung::Ganz(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus) const
{
    // A pseudo-terminal hands every write over whole. Paced, the bytes are
    // written as the line carries them, about 10 ms of line time at once:
    // holding a long frame back until its end would make its first byte
    // later than any instrument may answer.
    const qsizetype stueck = m_baud > 0 ? std::max<qsizetype>(1, m_baud / 1000) : 0;
    qsizetype bis = 0;
    for (const Abschnitt& a : abschnitte) {
        for (qsizetype pos = 0; pos < a.laenge;) {
            const qsizetype n = stueck > 0 ? std::min(stueck, a.laenge - pos) : a.laenge;
            pos += n;
            Anhaengen(aus, bis + pos, a.beginnMs + Drahtzeit(pos));
        }
        bis += a.laenge;
    }
}

void Leitung::Uart(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus) const
{
    // The FIFO raises its interrupt at the trigger level; fewer bytes wait
    // until the line has been quiet for four byte times.
    const double zeitAus = kFifoZeitBytes * Bytezeit();
    qsizetype imFifo = 0;
    qsizetype bis = 0;
    double letztes = 0.0;
    JedesByte(abschnitte, Bytezeit(), [&](qsizetype index, double zeit) {
        if (imFifo > 0 && zeit > letztes + zeitAus) {
            Anhaengen(aus, index, letztes + zeitAus);
            imFifo = 0;
        }
        letztes = zeit;
        bis = index + 1;
        if (++imFifo == kFifoSchwelle) {
            Anhaengen(aus, bis, zeit);
            imFifo = 0;
        }
    });
    if (imFifo > 0)
        Anhaengen(aus, bis, letztes + zeitAus);
}

void Leitung::Usb(const std::vector<Abschnitt>& abschnitte, double latenzMs, std::vector<Stueck>& aus)
{
    // The adapter sends a packet when it is full, or when its latency timer
    // runs out with bytes waiting; the timer starts again with every packet,
    // empty ones included, so it runs at any phase to the bytes.
    if (abschnitte.empty())
        return;
    double ablauf = abschnitte.front().beginnMs + std::uniform_real_distribution<double>(0.0, latenzMs)(m_zufall);
    qsizetype gepuffert = 0;
    qsizetype bis = 0;
    JedesByte(abschnitte, Bytezeit(), [&](qsizetype index, double zeit) {
        for (; ablauf < zeit; ablauf += latenzMs) {
            if (gepuffert > 0) {
                Anhaengen(aus, index, ablauf);
                gepuffert = 0;
            }
        }
        bis = index + 1;
        if (++gepuffert == kUsbPaketBytes) {
            Anhaengen(aus, bis, zeit);
            gepuffert = 0;
            ablauf = zeit + latenzMs;
        }
    });
    if (gepuffert > 0)
        Anhaengen(aus, bis, ablauf);
}

void Leitung::Zufall(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus)
{
    std::uniform_int_distribution<qsizetype> groesse(1, kZufallStueckMax);
    std::uniform_real_distribution<double> luecke(0.0, kZufallLueckeMs);
    qsizetype naechstesEnde = groesse(m_zufall);
    qsizetype gesamt = 0;
    for (const Abschnitt& a : abschnitte)
        gesamt += a.laenge;
    JedesByte(abschnitte, Bytezeit(), [&](qsizetype index, double zeit) {
        if (index + 1 == naechstesEnde || index + 1 == gesamt) {
            Anhaengen(aus, index + 1, zeit + luecke(m_zufall));
            naechstesEnde = index + 1 + groesse(m_zufall);
        }
    });
}

bool Uebergeben(QByteArrayView bytes, const std::vector<Stueck>& stuecke, std::chrono::steady_clock::time_point start,
                const std::function<bool(QByteArrayView)>& weiter)
{
    using Uhr = std::chrono::steady_clock;
    qsizetype von = 0;
    for (const Stueck& s : stuecke) {
        const qsizetype bis = std::min(s.bis, bytes.size());
        if (bis <= von)
            continue;
        const auto faellig = start
                             + std::chrono::duration_cast<Uhr::duration>(
                                 std::chrono::duration<double, std::milli>(s.zeitMs));
        std::this_thread::sleep_until(faellig);
        if (!weiter(bytes.sliced(von, bis - von)))
            return false;
        von = bis;
    }
    return von == bytes.size() || weiter(bytes.sliced(von));
}

} // namespace kovra::sim
