#pragma once

#include <cstdint>

// Numbers of the QUORLINK bus: function codes, return codes, measuring kinds,
// units and sensor error values. The numbers are part of the wire protocol
// (docs/quorlink-protocol.md) and of stored files; never renumber them.

namespace kovra::quorlink {

// Function codes of QLTransmit. The address is the instrument's base address,
// or base + channel - 1 for channel functions.
enum Funktion : int16_t {
    F_Messwert = 0,                     // -> b(0) reading, r decimals
    F_LIdTexte = 3,                     // r = count x length -> L-Id texts (byte buffer)
    F_ID = 12,                          // -> r ID
    F_AlarmMin = 22,                    // -> b(0)
    F_AlarmMax = 23,                    // -> b(0)
    F_AlarmVerzoegerung = 24,           // -> r
    F_ParameterLesen = 32,              // b(0) = parameter -> r
    F_AlarmMinSchreiben = 102,          // b(0)
    F_AlarmMaxSchreiben = 103,          // b(0)
    F_AlarmVerzoegerungSchreiben = 104, // r
    F_ParameterSchreiben = 160,         // b(0) = parameter, r = value
    F_Messart = 199,                    // -> r
    F_BereichMin = 200,                 // -> b(0)
    F_BereichMax = 201,                 // -> b(0)
    F_Einheit = 202,                    // -> r
    F_Nachkommastellen = 204,           // -> r
    F_Kanalzahl = 208,                  // -> r
    F_Firmware = 254,                   // -> b(0) firmware version, r device code
    F_LoggerBlock = 224,                // b(0) = first record, r = count <= 120 -> values b(0..), r = count
    F_ZyklusLesen = 225,                // -> r seconds
    F_ZyklusSchreiben = 226,            // r seconds
    F_LoggerBefehl = 227,               // r = 0 stop, 6 start / one manual record, 7 clear
    F_Datensaetze = 228,                // -> r record count
    F_LoggerZustand = 229,              // -> r state (1 recording)
    F_LetzterDatensatz = 231,           // -> b(0) date of the last record
    F_UhrLesen = 233,                   // -> b(0) clock
    F_UhrStellen = 234,                 // b(0) clock
    F_Speichergroesse = 236,            // -> r capacity in records
    F_Aufzeichnungen = 237,             // -> r number of recordings
    F_AufzeichnungWaehlen = 238,        // r = recording (0-based, -1 none) -> r
    F_AufzeichnungInfo = 239,           // r = 3 -> b(0) records, b(1) last date, b(2) interval seconds
    F_Kalibrierung = 248,               // b(0) = item, r = value -> r
    F_Datensatz = 260,                  // b(0) = record, r = count -> b(1) time, b(2..) values
    F_SpeicherFrei = 261,               // -> r free records
    F_AufzeichnungenFrei = 262,         // -> r free recordings
    F_Kanaldaten = 263,                 // r = 3 -> b(0..2) channel data (b(2) measuring kind)
    F_LIdAnzahl = 265,                  // -> r
    F_LIdLaenge = 266,                  // -> r
};

// Instrument parameters of functions 32 and 160.
enum Parameter : int16_t {
    P_Alarm = 1,
    P_Hupe = 3,
    P_LoggerAn = 50,
    P_LoggerZyklisch = 51,
};

// Logger commands of function 227.
enum Loggerbefehl : int32_t {
    LB_Stopp = 0,
    LB_Start = 6,
    LB_Loeschen = 7,
};

// Return codes. 0 is success, negative codes are errors.
enum Rueckgabe : int16_t {
    R_Erfolg = 0,
    R_PortNichtOffen = -20,        // no port open
    R_PortFehlt = -21,             // the port does not exist
    R_UhrAntwortFehlt = -22,       // no answer to a clock request
    R_KeineAntwort = -23,          // the instrument does not answer
    R_KeinZugriff = -24,           // no permission to open the port
    R_AntwortGestoert = -25,       // garbled answer (checksum)
    R_AntwortUnvollstaendig = -26, // answer cut short
    R_FalscheAntwort = -27,        // answer from another device or function
    R_PortBelegt = -28,            // the port is used by another program
    R_AntwortUnpassend = -29,      // the answer does not fit the request (values missing, too many, not numbers)
    R_Leitungseinstellung = -32,   // wrong line settings
    R_WertUngueltig = -36,         // no valid value at the moment (tolerated)
    R_NichtAngeboten = -38,        // the instrument does not offer the function
    R_ParameterUngueltig = -40,    // parameter or record number out of range
    R_LoggerBeschaeftigt = -41,    // the logger is recording and cannot do that now
    R_WertAngepasst = -44,         // a written value was adjusted by the instrument
};

// Measured values of 100,000,000 and more carry a sensor error code c as
// 100,000,000 + c (a "Fehlerwert").
inline constexpr double kFehlerwertBasis = 100000000.0;
inline constexpr bool IstFehlerwert(double wert)
{
    return wert > 99999999.0;
}

enum Sensorfehler : int32_t {
    SF_Ueberlauf = 0,      // above the measuring range
    SF_Unterlauf = 1,      // below the measuring range
    SF_Sensorbruch = 2,    // sensor break / open circuit
    SF_Kurzschluss = 3,    // sensor short circuit
    SF_KeinSensor = 4,     // no sensor connected
    SF_Kalibrierung = 5,   // calibration needed
    SF_Temperatur = 6,     // temperature out of compensation range
    SF_Batterie = 7,       // battery too low to measure
    SF_Geraetefehler = 8,  // internal instrument fault
    SF_Stabilisierung = 9, // reading not yet stable
};

// Measuring kinds (functions 199 and 263).
enum Messart : int32_t {
    MA_Keine = 0,
    MA_pH = 1,
    MA_Redox = 2,
    MA_Leitfaehigkeit = 3,
    MA_Salinitaet = 4,
    MA_TDS = 5,
    MA_Widerstand = 6,
    MA_SauerstoffKonzentration = 7,
    MA_SauerstoffSaettigung = 8,
    MA_Sauerstoffpartialdruck = 9,
    MA_Temperatur = 10,
    MA_Luftdruck = 11,
    MA_Druck = 12,
    MA_Feuchte = 13,
    MA_Ionenkonzentration = 14,
    MA_Truebung = 15,
};

// Units (function 202). U_Keine reads as a single blank.
enum Einheit : int32_t {
    U_Keine = 0,
    U_pH = 1,
    U_mV = 2,
    U_uScm = 3,        // µS/cm
    U_mScm = 4,        // mS/cm
    U_Scm = 5,         // S/cm
    U_PSU = 6,         // salinity, practical salinity units
    U_Promille = 7,    // ‰
    U_mgl = 8,         // mg/l
    U_gl = 9,          // g/l
    U_ProzentSat = 10, // %Sat
    U_hPa = 11,
    U_mbar = 12,
    U_bar = 13,
    U_GradC = 14, // °C
    U_GradF = 15, // °F
    U_K = 16,
    U_Ohmcm = 17,     // Ω·cm
    U_kOhmcm = 18,    // kΩ·cm
    U_ProzentRF = 19, // %rH
    U_ppm = 20,
    U_NTU = 21,
    U_Prozent = 22, // %
};

} // namespace kovra::quorlink
