/*
 * Turns the bus library's numbers into display texts in German, English, Czech and Spanish. Each
 * kind of number has a constant table that pairs a code with its texts. Spalte maps a
 * Bibliothekssprache to a column of that table, and Suche scans a table for the code. TeileCode
 * splits a code that carries its language as a multiple of 4096, so callers can pass both parts to
 * the text functions. Unknown return codes and sensor error codes get a generic text with the
 * number, built by MitNummer. Unknown measuring kinds and type groups give an empty text, and
 * unknown units give a blank.
 */
#include "bus/quorlink/Bibliothekstexte.h"

#include "bus/quorlink/Codes.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kovra::quorlink {
namespace {

// One text per language, in the order German, English, Czech, Spanish.
using Sprachen = std::array<const char8_t*, 4>;

// Links one code to its texts. The index into text comes from Spalte, so the column order of
// Sprachen and the cases of Spalte must stay in step.
struct Eintrag {
    // Matched by Suche against the code the caller passes; two entries with the same code would
    // hide the later one.
    int32_t code;
    Sprachen text;
};

// clang-format off
// --- Return codes ------------------------------------------------------------

constexpr Eintrag kRueckgabetexte[] = {
    {R_Erfolg, {u8"Kein Fehler.",
            u8"No error.",
            u8"Bez chyby.",
            u8"Sin errores."}},
    {R_PortNichtOffen, {u8"Es ist keine Schnittstelle geöffnet.",
                        u8"No interface is open.",
                        u8"Není otevřeno žádné rozhraní.",
                        u8"No hay ninguna interfaz abierta."}},
    {R_PortFehlt, {u8"Die Schnittstelle ist auf diesem Computer nicht vorhanden.",
                   u8"The interface does not exist on this computer.",
                   u8"Rozhraní v tomto počítači neexistuje.",
                   u8"La interfaz no existe en este ordenador."}},
    {R_UhrAntwortFehlt, {u8"Das Messgerät antwortet nicht auf die Abfrage der Uhrzeit.",
                         u8"The instrument does not answer the clock request.",
                         u8"Přístroj neodpovídá na dotaz na čas.",
                         u8"El instrumento no responde a la consulta de la hora."}},
    {R_KeineAntwort, {u8"Das Messgerät antwortet nicht. Bitte prüfen Sie, ob es eingeschaltet und richtig angeschlossen ist.",
                      u8"The instrument does not answer. Please check that it is switched on and properly connected.",
                      u8"Přístroj neodpovídá. Zkontrolujte prosím, zda je zapnutý a správně připojený.",
                      u8"El instrumento no responde. Compruebe que esté encendido y correctamente conectado."}},
    // Nearly always a Linux user outside the group of the serial device file.
    {R_KeinZugriff, {u8"Keine Berechtigung zum Öffnen der Schnittstelle. Unter Linux muss Ihr Benutzerkonto Mitglied "
                     u8"der Gruppe sein, der die Gerätedatei der Schnittstelle gehört (meist „dialout“). "
                     u8"Melden Sie sich danach ab und wieder an.",
                     u8"No permission to open the interface. On Linux your user account must be a member of the "
                     u8"group that owns the interface's device file (usually \"dialout\"). "
                     u8"Log out and in again afterwards.",
                     u8"Chybí oprávnění k otevření rozhraní. V Linuxu musí být váš uživatelský účet členem skupiny, "
                     u8"které patří soubor zařízení rozhraní (obvykle „dialout“). "
                     u8"Poté se odhlaste a znovu přihlaste.",
                     u8"No tiene permiso para abrir la interfaz. En Linux, su cuenta de usuario debe pertenecer al "
                     u8"grupo propietario del archivo de dispositivo de la interfaz (normalmente «dialout»). "
                     u8"Después cierre la sesión y vuelva a iniciarla."}},
    {R_AntwortGestoert, {u8"Die Antwort des Messgeräts ist gestört (Prüfsummenfehler).",
                         u8"The instrument's answer is garbled (checksum error).",
                         u8"Odpověď přístroje je poškozená (chyba kontrolního součtu).",
                         u8"La respuesta del instrumento está dañada (error de suma de comprobación)."}},
    {R_AntwortUnvollstaendig, {u8"Die Antwort des Messgeräts ist unvollständig.",
                               u8"The instrument's answer is incomplete.",
                               u8"Odpověď přístroje je neúplná.",
                               u8"La respuesta del instrumento está incompleta."}},
    {R_FalscheAntwort, {u8"Die Antwort stammt von einem anderen Messgerät oder gehört zu einer anderen Abfrage.",
                        u8"The answer came from another instrument or belongs to a different request.",
                        u8"Odpověď přišla od jiného přístroje nebo patří k jinému dotazu.",
                        u8"La respuesta procede de otro instrumento o corresponde a otra consulta."}},
    {R_AntwortUnpassend, {u8"Die Antwort des Messgeräts passt nicht zur Anfrage (Werte fehlen, sind zu viele oder keine gültigen Zahlen).",
                          u8"The instrument's answer does not fit the request (values missing, too many, or not valid numbers).",
                          u8"Odpověď přístroje neodpovídá dotazu (hodnoty chybí, je jich příliš mnoho nebo nejsou platnými čísly).",
                          u8"La respuesta del instrumento no corresponde a la consulta (faltan valores, sobran o no son números válidos)."}},
    {R_PortBelegt, {u8"Die Schnittstelle wird von einem anderen Programm verwendet.",
                    u8"The interface is in use by another program.",
                    u8"Rozhraní používá jiný program.",
                    u8"La interfaz está siendo utilizada por otro programa."}},
    {R_Leitungseinstellung, {u8"Falsche Übertragungseinstellungen der Schnittstelle (Baudrate, Datenformat).",
                             u8"Wrong line settings for the interface (baud rate, data format).",
                             u8"Nesprávné nastavení přenosu na rozhraní (přenosová rychlost, formát dat).",
                             u8"La configuración de transmisión de la interfaz es incorrecta "
                             u8"(velocidad en baudios, formato de datos)."}},
    {R_WertUngueltig, {u8"Das Messgerät hat zurzeit keinen gültigen Wert.",
                       u8"The instrument has no valid value at the moment.",
                       u8"Přístroj momentálně nemá platnou hodnotu.",
                       u8"El instrumento no dispone de un valor válido en este momento."}},
    {R_NichtAngeboten, {u8"Das Messgerät bietet diese Funktion nicht an.",
                        u8"The instrument does not offer this function.",
                        u8"Přístroj tuto funkci nenabízí.",
                        u8"El instrumento no ofrece esta función."}},
    {R_ParameterUngueltig, {u8"Der Parameter liegt außerhalb des zulässigen Bereichs.",
                            u8"The parameter is out of range.",
                            u8"Parametr je mimo povolený rozsah.",
                            u8"El parámetro está fuera del rango permitido."}},
    {R_LoggerBeschaeftigt, {u8"Der Logger zeichnet gerade auf. Beenden Sie zuerst die Aufzeichnung.",
                            u8"The logger is busy recording. Stop the recording first.",
                            u8"Datalogger právě zaznamenává. Nejprve zastavte záznam.",
                            u8"El registrador está grabando. Detenga primero la grabación."}},
    {R_WertAngepasst, {u8"Das Messgerät hat den geschriebenen Wert angepasst.",
                       u8"The instrument has adjusted the written value.",
                       u8"Přístroj upravil zapsanou hodnotu.",
                       u8"El instrumento ha ajustado el valor escrito."}},
};

// Text before and after the number of an unknown return code.
constexpr Sprachen kUnbekannterFehlerVor = {
    u8"Unbekannter Fehler (Code ", u8"Unknown error (code ", u8"Neznámá chyba (kód ", u8"Error desconocido (código "};
// Shared by every language because only the closing parenthesis follows the number, e.g. English
// code -99 gives "Unknown error (code -99)".
constexpr const char8_t* kUnbekannterFehlerNach = u8")";

// --- Sensor errors -----------------------------------------------------------
// Short: they stand in table cells in place of the reading.

constexpr Eintrag kSensortexte[] = {
    {SF_Ueberlauf, {u8"Bereich überschritten", u8"Overrange", u8"Překročení rozsahu", u8"Por encima del rango"}},
    {SF_Unterlauf, {u8"Bereich unterschritten", u8"Underrange", u8"Podkročení rozsahu", u8"Por debajo del rango"}},
    {SF_Sensorbruch, {u8"Sensorbruch", u8"Sensor break", u8"Přerušení senzoru", u8"Rotura del sensor"}},
    {SF_Kurzschluss, {u8"Kurzschluss", u8"Short circuit", u8"Zkrat", u8"Cortocircuito"}},
    {SF_KeinSensor, {u8"Kein Sensor", u8"No sensor", u8"Žádný senzor", u8"Sin sensor"}},
    {SF_Kalibrierung, {u8"Kalibrierung nötig", u8"Calibration needed", u8"Nutná kalibrace", u8"Calibración necesaria"}},
    {SF_Temperatur, {u8"Temperatur außerhalb des Kompensationsbereichs", u8"Temperature out of compensation range",
                     u8"Teplota mimo rozsah kompenzace", u8"Temperatura fuera del rango de compensación"}},
    {SF_Batterie, {u8"Batterie schwach", u8"Battery low", u8"Slabá baterie", u8"Batería baja"}},
    {SF_Geraetefehler, {u8"Fehler im Messgerät", u8"Instrument fault", u8"Porucha přístroje", u8"Fallo del instrumento"}},
    {SF_Stabilisierung, {u8"Messwert noch nicht stabil", u8"Reading not yet stable", u8"Hodnota ještě není ustálená",
                         u8"Lectura aún no estable"}},
};

// Followed directly by the number with no closing text, e.g. English code 42 gives "Sensor error
// 42".
constexpr Sprachen kUnbekannterSensorfehler = {
    u8"Sensorfehler ", u8"Sensor error ", u8"Chyba senzoru ", u8"Error de sensor "};

// --- Measuring kinds ---------------------------------------------------------

constexpr Eintrag kMessarttexte[] = {
    {MA_pH, {u8"pH", u8"pH", u8"pH", u8"pH"}},
    {MA_Redox, {u8"Redox", u8"Redox", u8"Redox", u8"Redox"}},
    {MA_Leitfaehigkeit, {u8"Leitfähigkeit", u8"Conductivity", u8"Vodivost", u8"Conductividad"}},
    {MA_Salinitaet, {u8"Salinität", u8"Salinity", u8"Salinita", u8"Salinidad"}},
    {MA_TDS, {u8"TDS", u8"TDS", u8"TDS", u8"TDS"}},
    {MA_Widerstand, {u8"Spezifischer Widerstand", u8"Resistivity", u8"Měrný odpor", u8"Resistividad"}},
    {MA_SauerstoffKonzentration, {u8"Sauerstoffkonzentration", u8"Oxygen concentration", u8"Koncentrace kyslíku",
                                  u8"Concentración de oxígeno"}},
    {MA_SauerstoffSaettigung, {u8"Sauerstoffsättigung", u8"Oxygen saturation", u8"Nasycení kyslíkem",
                               u8"Saturación de oxígeno"}},
    {MA_Sauerstoffpartialdruck, {u8"Sauerstoffpartialdruck", u8"Oxygen partial pressure", u8"Parciální tlak kyslíku",
                                 u8"Presión parcial de oxígeno"}},
    {MA_Temperatur, {u8"Temperatur", u8"Temperature", u8"Teplota", u8"Temperatura"}},
    {MA_Luftdruck, {u8"Luftdruck", u8"Air pressure", u8"Tlak vzduchu", u8"Presión atmosférica"}},
    {MA_Druck, {u8"Druck", u8"Pressure", u8"Tlak", u8"Presión"}},
    {MA_Feuchte, {u8"Feuchte", u8"Humidity", u8"Vlhkost", u8"Humedad"}},
    {MA_Ionenkonzentration, {u8"Ionenkonzentration", u8"Ion concentration", u8"Koncentrace iontů",
                             u8"Concentración de iones"}},
    {MA_Truebung, {u8"Trübung", u8"Turbidity", u8"Zákal", u8"Turbidez"}},
};

// --- Units -------------------------------------------------------------------
// Symbols are international, so one column serves every language.

struct Einheitsymbol {
    // A value of the Einheit enum; U_Keine has no entry, so it falls through to the blank in
    // Einheitentext.
    int32_t code;
    // UTF-8 text, converted by Text without any language column.
    const char8_t* symbol;
};

constexpr Einheitsymbol kEinheiten[] = {
    {U_pH, u8"pH"},       {U_mV, u8"mV"},         {U_uScm, u8"µS/cm"},     {U_mScm, u8"mS/cm"},
    {U_Scm, u8"S/cm"},    {U_PSU, u8"PSU"},       {U_Promille, u8"‰"},     {U_mgl, u8"mg/l"},
    {U_gl, u8"g/l"},      {U_ProzentSat, u8"%Sat"}, {U_hPa, u8"hPa"},      {U_mbar, u8"mbar"},
    {U_bar, u8"bar"},     {U_GradC, u8"°C"},      {U_GradF, u8"°F"},       {U_K, u8"K"},
    {U_Ohmcm, u8"Ω·cm"},  {U_kOhmcm, u8"kΩ·cm"},  {U_ProzentRF, u8"%rH"},  {U_ppm, u8"ppm"},
    {U_NTU, u8"NTU"},     {U_Prozent, u8"%"},
};

// --- Instrument types --------------------------------------------------------

struct Typgruppe {
    // Compared with the top 12 bits of an instrument ID, as Typname extracts them.
    uint16_t gruppe;
    // Printed after the group number in the type name.
    const char* art;
};

// Named constants let each group that shares a kind point at the same text.
constexpr const char* kLeitfaehigkeit = "Cond";
constexpr const char* kSauerstoff = "Oxi";
constexpr const char* kPH = "pH";

// Groups not listed here give an empty type name.
constexpr Typgruppe kTypgruppen[] = {
    {0x344, kLeitfaehigkeit}, {0x944, kLeitfaehigkeit}, {0x345, kLeitfaehigkeit}, {0x945, kLeitfaehigkeit},
    {0x373, kLeitfaehigkeit}, {0x346, kLeitfaehigkeit}, {0x946, kLeitfaehigkeit}, {0x347, kLeitfaehigkeit},
    {0x947, kLeitfaehigkeit},
    {0x355, kSauerstoff}, {0x955, kSauerstoff}, {0x360, kSauerstoff}, {0x960, kSauerstoff},
    {0x357, kSauerstoff}, {0x957, kSauerstoff}, {0x362, kSauerstoff}, {0x962, kSauerstoff},
    {0x337, kPH}, {0x937, kPH}, {0x338, kPH}, {0x938, kPH}, {0x370, kPH},
    {0x334, kPH}, {0x934, kPH}, {0x335, kPH}, {0x935, kPH},
    {0x3A0, "Temp"},
    {0x3C0, "Multi"},
};
// clang-format on

// --- Helpers -----------------------------------------------------------------

int Spalte(Bibliothekssprache s)
{
    // Returns the column index that matches the language order in Sprachen.
    switch (s) {
    case Bibliothekssprache::Deutsch: return 0;
    case Bibliothekssprache::Tschechisch: return 2;
    case Bibliothekssprache::Spanisch: return 3;
    default: return 1; // English also stands in for anything unknown
    }
}

// Works for any table whose element has a code member, which covers both Eintrag and
// Einheitsymbol.
template <typename T, size_t N>
const T* Suche(const T (&tabelle)[N], int32_t code)
{
    // Linear scan in table order; the first match wins. The tables are small, so no index is kept.
    for (const T& e : tabelle)
        if (e.code == code)
            return &e;
    // Callers check for nullptr and fall back to their generic or empty text.
    return nullptr;
}

// Every table string is UTF-8 (char8_t), so one conversion serves all languages and the unit
// symbols.
QString Text(const char8_t* utf8)
{
    return QString::fromUtf8(utf8);
}

// Builds the text in a stack buffer so the QString is the only allocation.
QString MitNummer(const char8_t* vor, double nummer, const char8_t* nach)
{
    // Holds the longest prefix and a number printed with %.0f; snprintf cuts anything longer to
    // fit the buffer.
    char puffer[160];
    // The char8_t texts are reinterpreted as char so printf's %s can take them; the bytes stay
    // UTF-8. %.0f prints whole numbers, so an int32 code such as -99 appears without decimals.
    std::snprintf(puffer, sizeof puffer, "%s%.0f%s", reinterpret_cast<const char*>(vor), nummer,
                  reinterpret_cast<const char*>(nach));
    // The result is decoded as UTF-8 because the prefixes contain non-ASCII letters.
    return QString::fromUtf8(puffer);
}

} // namespace

// Example: English R_KeineAntwort passed as 4096 + (-23) = 4073. Then verschoben = 6121, block =
// 6121 >> 12 = 1, and code = (6121 & 0xFFF) - 2048 = 2025 - 2048 = -23. Block 1 reaches the
// default case and gives English.
void TeileCode(int32_t codeMitSprache, int32_t& code, Bibliothekssprache& sprache)
{
    // Shifting by 2048 puts every code at 0..4095 within its 4096 block, so
    // the block number is a floor division, also below zero. 64 bits keep
    // the shift from overflowing at the ends of the int32 range.
    const int64_t verschoben = int64_t(codeMitSprache) + 2048;
    // For -3000: verschoben = -952, and the block is -1. No case matches it, so the language reads
    // as English.
    const int64_t block = verschoben >> 12; // arithmetic: floors negatives
    // The mask keeps the low 12 bits, which are non-negative even for negative verschoben. For
    // -3000: -952 & 0xFFF = 3144, and 3144 - 2048 = 1096, since -3000 = -4096 + 1096.
    code = int32_t((verschoben & 0xFFF) - 2048);
    // Block 1 and any block outside 0..3 both land in the default case.
    switch (block) {
    case 0: sprache = Bibliothekssprache::Deutsch; break;
    case 2: sprache = Bibliothekssprache::Tschechisch; break;
    case 3: sprache = Bibliothekssprache::Spanisch; break;
    default: sprache = Bibliothekssprache::Englisch; break;
    }
}

// Looks up return codes from kRueckgabetexte; the language only picks the column.
QString Fehlertext(int32_t code, Bibliothekssprache s)
{
    const int i = Spalte(s);
    // Known codes return the fixed sentence in the chosen language.
    if (const Eintrag* e = Suche(kRueckgabetexte, code))
        return Text(e->text[i]);
    // The int32 code converts exactly to the double that MitNummer prints.
    return MitNummer(kUnbekannterFehlerVor[i], code, kUnbekannterFehlerNach);
}

// Example: 100000002.0 passes IstFehlerwert, c = 2, and SF_Sensorbruch gives "Sensor break" in
// English.
QString Sensorfehlertext(double fehlerwert, Bibliothekssprache s)
{
    // Ordinary readings, at or below 99,999,999, yield an empty text rather than an error message.
    if (!IstFehlerwert(fehlerwert))
        return {};
    const int i = Spalte(s);
    // Scaled transfers can leave the code a hair off an integer.
    const double c = std::round(fehlerwert - kFehlerwertBasis);
    // The range check keeps the cast to int32_t defined for very large values. A value just above
    // 99,999,999 rounds to c = -1, which also fails the check and is printed as a number.
    if (c >= 0.0 && c <= 2047.0)
        if (const Eintrag* e = Suche(kSensortexte, int32_t(c)))
            return Text(e->text[i]);
    // Prints the rounded c rather than the raw value. For example, 100005000 gives "Sensor error
    // 5000".
    return MitNummer(kUnbekannterSensorfehler[i], c, u8"");
}

// MA_Keine has no table entry, so it returns the empty text, as unknown codes do.
QString Messarttext(int32_t code, Bibliothekssprache s)
{
    // Spalte picks the language column; for names such as pH, all four columns are the same.
    if (const Eintrag* e = Suche(kMessarttexte, code))
        return Text(e->text[Spalte(s)]);
    return {};
}

// The language parameter is accepted but does not affect the result.
QString Einheitentext(int32_t code, Bibliothekssprache s)
{
    // The language stays in the signature so callers treat every text
    // function alike, and a symbol can be localised later without touching them.
    if (const Einheitsymbol* e = Suche(kEinheiten, code))
        return Text(e->symbol);
    // A single blank stands for U_Keine and unknown units, so a unit cell never collapses to
    // nothing.
    return QStringLiteral(" ");
}

// Example: ID 0x3C012345 gives gruppe 0x3C0 and the name "QDX 3C00 Multi"; ID 0x34400000 gives
// "QDX 3440 Cond".
QString Typname(int32_t id)
{
    // The cast to unsigned before shifting keeps sign bits out of the group. ID -1 gives 0xFFF,
    // which is not in the table, so the name is empty.
    const uint32_t gruppe = uint32_t(id) >> 20;
    // The first matching group wins; the table holds no duplicates.
    for (const Typgruppe& t : kTypgruppen) {
        if (t.gruppe == gruppe) {
            // "QDX " + three hex digits + "0 " + at most five letters ("Multi") + terminator is 15
            // bytes, which fits in 24.
            char puffer[24];
            // %03X pads the 12-bit group to three upper-case hex digits, and the literal 0 follows
            // it.
            std::snprintf(puffer, sizeof puffer, "QDX %03X0 %s", unsigned(gruppe), t.art);
            // The text is pure ASCII, so Latin-1 decoding is enough.
            return QString::fromLatin1(puffer);
        }
    }
    // An unknown group gives an empty string, which callers can test with isEmpty.
    return {};
}

} // namespace kovra::quorlink
