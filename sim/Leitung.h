#pragma once

#include <QByteArrayView>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>
#include <vector>

namespace kovra::sim {

// How the receiving end of a serial line hands bytes on to whoever reads
// them. A pseudo-terminal hands over every write whole; a real line does
// not, and a frame reader must take pieces cut anywhere, its head included.
enum class Leitungsart {
    Ganz,   // as a pseudo-terminal: each write whole (paced: about 10 ms of line time at once)
    Uart,   // 16550: receive FIFO trigger at 14 bytes, the rest after 4 quiet byte times
    Usb1,   // USB-serial adapter: 62 data bytes a packet, or what is there when 1 ms latency runs out
    Usb16,  // the same with the usual 16 ms latency timer
    Zufall, // random cuts, each piece late by a random gap well below the frame allowance
};

inline constexpr Leitungsart kAlleLeitungsarten[] = {Leitungsart::Ganz, Leitungsart::Uart, Leitungsart::Usb1,
                                                     Leitungsart::Usb16, Leitungsart::Zufall};

// The name used on the command line ("ganz", "uart", "usb1", "usb16", "zufall").
const char* LeitungsartName(Leitungsart art);
std::optional<Leitungsart> LeitungsartAusName(std::string_view name);

// Bytes on the wire back to back, the first beginning `beginnMs` after the
// time the line counts from.
struct Abschnitt {
    double beginnMs = 0.0;
    qsizetype laenge = 0;
};

// One piece handed over: the stream's bytes up to `bis` (exclusive, counted
// over all sections), at `zeitMs`.
struct Stueck {
    qsizetype bis = 0;
    double zeitMs = 0.0;
};

inline constexpr int kLeitungsbaud = 38400;
// UART receive FIFO trigger level and the time-out in byte times.
inline constexpr qsizetype kFifoSchwelle = 14;
inline constexpr int kFifoZeitBytes = 4;
// Data bytes in one USB packet of 64 (two are the adapter's status).
inline constexpr qsizetype kUsbPaketBytes = 62;
// Random mode: pieces of 1..kZufallStueckMax bytes, each at most
// kZufallLueckeMs after its last byte is on the wire; the readers wait far
// longer for the rest of a frame (100 ms and more).
inline constexpr qsizetype kZufallStueckMax = 40;
inline constexpr double kZufallLueckeMs = 8.0;

class Leitung {
public:
    // `baud` 0: no line time at all, bytes are there as soon as they are sent.
    Leitung(Leitungsart art, int baud, uint64_t saat);

    Leitungsart Art() const { return m_art; }
    int Baud() const { return m_baud; }
    // Milliseconds a byte takes on the wire (10 bit times).
    double Bytezeit() const { return m_baud > 0 ? 10.0 * 1000.0 / m_baud : 0.0; }
    double Drahtzeit(qsizetype bytes) const { return double(bytes) * Bytezeit(); }

    // The pieces the receiving end makes of these sections, in order, each
    // with the time it is handed over; together they cover every byte once.
    std::vector<Stueck> Zerlegen(const std::vector<Abschnitt>& abschnitte);
    std::vector<Stueck> Zerlegen(qsizetype laenge) { return Zerlegen({Abschnitt{0.0, laenge}}); }

private:
    void Ganz(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus) const;
    void Uart(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus) const;
    void Usb(const std::vector<Abschnitt>& abschnitte, double latenzMs, std::vector<Stueck>& aus);
    void Zufall(const std::vector<Abschnitt>& abschnitte, std::vector<Stueck>& aus);

    Leitungsart m_art;
    int m_baud;
    std::mt19937_64 m_zufall;
};

// Hands `bytes` on in the given pieces, each at `start` + its time, through
// `weiter`. False as soon as `weiter` does.
bool Uebergeben(QByteArrayView bytes, const std::vector<Stueck>& stuecke, std::chrono::steady_clock::time_point start,
                const std::function<bool(QByteArrayView)>& weiter);

} // namespace kovra::sim
