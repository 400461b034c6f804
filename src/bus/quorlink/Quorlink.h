#pragma once

#include "bus/quorlink/Austauschblock.h"
#include "bus/quorlink/Codes.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace kovra::quorlink {

class Transport;

// Version of this bus library: high byte major, low byte minor.
inline constexpr int16_t kBibliotheksversion = 0x0301;

// Oldest library version the program works with.
inline constexpr int16_t kMindestversion = 0x0219;

// --- Port and bus ----------------------------------------------------------

// Opens port number `port` (COM1 = 1) with the two line parameters; their
// product is the line speed in baud, the second also names the frame timing
// the instruments expect. Negative: error code.
int16_t QLOpenCom(int16_t port, int16_t p1, int16_t p2);
void QLCloseCom();

// One request to an instrument: address, function and the exchange block,
// which the answer fills. Returns the instrument's return code or a
// transport error. The answer is held against the request first (see
// PruefeAntwort); the block's buffer is cleared before each request, so
// nothing of an earlier answer stays in it. Requests that only read are
// tried up to four times on a line fault; writes once. The parameter word
// on the wire carries the library's request number; the block's `param` is
// left as it is.
int16_t QLTransmit(int16_t adresse, int16_t funktion, Austauschblock& block);

// The same with a byte buffer, for the text function 3. `r` carries the
// number of bytes asked for; the buffer receives at most its own size.
int16_t QLTransmitString(int16_t adresse, int16_t funktion, int16_t& param, QByteArray& puffer, int32_t& r);

// Scans the bus: the number of devices, or an error code. Devices of the
// other line generation (-32) are scanned for with the other setting and
// talked to with it from then on.
int16_t QLSysinit(int16_t reserviert);
// Answers of the last scan that were garbled: two devices on one base
// address collide in their slot, noise costs the device of that slot.
int QLScanGestoert();
// ID and base address of device `index` (0-based) of the last scan.
int32_t QLReadID(int16_t index);
int16_t QLReadAddress(int16_t index);

// Fills `ports` with up to `anzahl` port numbers that exist; returns how many.
int16_t SearchForComPorts(int16_t* ports, int16_t anzahl);

void SetAdditionalDelay(int16_t verzoegerung);
int16_t AdditionalDelay();
int16_t GetVersionNumber();

// --- Texts (code + language offset DLLSprache) --------------------------------

QString GetErrorMessageRet(int32_t codeMitSprache);
QString GetErrorMessageFL(double fehlerwert, int32_t sprachoffset);
QString GetMeasurement(int32_t codeMitSprache);
QString GetUnit(int32_t codeMitSprache);
QString GetType(int32_t id);

// Two 32-bit words of a calibration record into a date (day number).
void ConvertIntsToDate(int32_t wort1, int32_t wort2, double& datum);

// --- For the program ------------------------------------------------------------

// A fault of the line (no, garbled, cut, foreign or unfitting answer), not
// an answer of the instrument.
bool IstLeitungsfehler(int16_t rc);

// The type name of an ID; "QDX 3xxx" for IDs of 0xFFFFF and below.
QString GeraeteTyp(int32_t id);

// The transport of the open port, for tests and tools that bring their own.
void OeffneMitTransport(std::unique_ptr<Transport> transport, int16_t p2);

} // namespace kovra::quorlink
