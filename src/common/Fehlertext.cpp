/*
 * Formats a bus return code as a run-time error, passing the code plus DLLSprache to the bus
 * library's message lookup.
 */
#include "common/Fehlertext.h"

#include "bus/quorlink/Quorlink.h"
#include "common/Programmversion.h"
#include "text/Texte.h"

namespace kovra {

QString FehlerText(int32_t code)
{
    return FehlerPraefix + QString::number(code) + QStringLiteral(": ")
           + quorlink::GetErrorMessageRet(code + DLLSprache);
}

} // namespace kovra
