/*
 * Clear dialog: OK hides it, hands the checked loggers of its list to LoggerLoeschenOk, then ends
 * it.
 */
#include "instrument/frm_QDXLoggerLoeschen.h"

#include "state/Fensterregister.h"

namespace kovra {

frm_QDXLoggerLoeschen::frm_QDXLoggerLoeschen(QWidget* parent) : Loggerform(Loggerdialog::Loeschen, parent)
{
    setObjectName(QStringLiteral("frm_QDXLoggerLoeschen"));
}

void frm_QDXLoggerLoeschen::Ok()
{
    Verbergen();
    LoggerLoeschenOk(Register(), m_liste, Gewaehlt());
    Beenden();
}

} // namespace kovra
