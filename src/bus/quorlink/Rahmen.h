#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <vector>

// The wire format of the bus: request and answer frames with a CRC-16, and
// the compact encoding of value buffers. docs/quorlink-protocol.md describes
// every byte.

namespace kovra::quorlink::rahmen {

inline constexpr uint8_t kAnfrageStart = 0xA5;
inline constexpr uint8_t kAntwortStart = 0x5A;
inline constexpr qsizetype kAnfrageKopf = 15;
inline constexpr qsizetype kAntwortKopf = 16;
inline constexpr qsizetype kCrcLaenge = 2;
inline constexpr int kMaxWerte = 4096;

// Enumerates the bus: sent to address 0 with r = the first base address
// and param = the number of slots; the device with base address a answers
// in slot a - r with its base address and ID. Slot k begins k + 1 slot
// lengths after the request's last byte, so answers never collide.
inline constexpr int16_t kFunktionAufzaehlen = 0x7F00;
inline constexpr int kScanErsteAdresse = 1;
inline constexpr int kScanSchlitze = 127;
// A slot is 32 byte times: a scan answer (18 bytes) and room for clocks
// that run slightly apart.
inline constexpr int kScanSchlitzBytes = 32;
inline constexpr double ScanSchlitzMs(int baud)
{
    return kScanSchlitzBytes * 10.0 * 1000.0 / baud;
}

enum Kodierung : uint8_t {
    K_Leer = 0,
    K_Double = 1, // 8 bytes per value
    K_Int16 = 2,  // decimals byte, 2 bytes per value, exceptions
    K_Int32 = 3,  // decimals byte, 4 bytes per value, exceptions
    K_Bytes = 4,  // raw bytes (texts)
};

// A value buffer: numbers, or bytes for the text functions.
struct Werte {
    std::vector<double> zahlen;
    QByteArray bytes;
    bool alsBytes = false;
};

struct Anfrage {
    uint16_t adresse = 0;
    int16_t funktion = 0;
    int16_t param = 0;
    uint32_t r = 0;
    uint8_t leitung = 8; // second line parameter of QLOpenCom
    Werte werte;
};

struct Antwort {
    uint16_t adresse = 0;
    int16_t funktion = 0;
    int16_t rueckgabe = 0;
    int16_t param = 0;
    uint32_t r = 0;
    Werte werte;
};

uint16_t Crc16(QByteArrayView daten);
// Whether the last two bytes are the CRC of the bytes before them.
bool CrcStimmt(QByteArrayView rahmen);

QByteArray Kodieren(const Anfrage& anfrage);
QByteArray Kodieren(const Antwort& antwort);

enum class Lage {
    Vollstaendig, // a whole frame was read
    BrauchtMehr,  // the bytes so far are the start of a frame
    Gestoert,     // not a frame, or its checksum is wrong
};

// Reads one frame from the front of `daten`; `laenge` receives its length in
// bytes when it is complete (and the bytes needed so far otherwise, when the
// header is known).
Lage Dekodieren(QByteArrayView daten, Anfrage& anfrage, qsizetype& laenge);
Lage Dekodieren(QByteArrayView daten, Antwort& antwort, qsizetype& laenge);

// The encoding Kodieren chooses for a number buffer: scaled 16- or 32-bit
// integers with 0..4 decimals when they give every value back exactly, with
// the values that do not fit (sensor error values, say) listed apart; else
// doubles.
Kodierung GewaehlteKodierung(const std::vector<double>& zahlen);

// The scan request over all slots, for the given line setting.
Anfrage Scananfrage(uint8_t leitung);

// How a scan ends: the number of devices found; when none was found, the
// code their answers carried (wrong line setting) or, when only noise came,
// "garbled" (-25).
int16_t Scanausgang(std::size_t geraete, int16_t leitungsfehler, bool stoerung);

} // namespace kovra::quorlink::rahmen
