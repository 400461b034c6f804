#pragma once

#include <QString>

#include <cstdint>

namespace kovra {

struct Version {
    int major = KOVRA_VERSION_MAJOR;
    int minor = KOVRA_VERSION_MINOR;
    int revision = KOVRA_VERSION_PATCH;
};

// "V" + major + "." + minor + revision, no separator before the revision:
// version 3, 6, 0 gives "V3.60". Used by the export header.
QString ProgVersionText(const Version& v = {});

// Built at start.
inline QString ProgVersion;

// Text 702 and a blank; failures read FehlerPraefix + number + ": " + text.
inline QString FehlerPraefix;

// Builds ProgVersion and FehlerPraefix in the current language.
void ProgrammtexteBilden();

// The about box's title line: "KOVRALOG V1.0", with ".revision" when it is not 0.
QString InfoTitel(const Version& v = {});

// A pre-release build carries a revision or a major version below 1.
bool IstVorabversion(const Version& v = {});

// A bus library older than 2.19 (537) is reported once at start.
bool BibliothekVeraltet(int16_t versionsnummer);

// "QUORLINK bus library 3.01", with " AdditonalDelay n" when a delay is configured.
QString BibliotheksversionText(int16_t versionsnummer, int16_t zusatzverzoegerung);

} // namespace kovra
