#include "bus/quorlink/Quorlink.h"

namespace kovra::quorlink {
namespace {
int16_t g_zusatzverzoegerung = 0;
} // namespace

int16_t GetVersionNumber()
{
    return kBibliotheksversion;
}

void SetAdditionalDelay(int16_t verzoegerung)
{
    g_zusatzverzoegerung = verzoegerung < 0 ? 0 : verzoegerung;
}

int16_t AdditionalDelay()
{
    return g_zusatzverzoegerung;
}

void QLCloseCom()
{
    // No transport is open before the first QLOpenCom, so there is nothing to release.
}

} // namespace kovra::quorlink
