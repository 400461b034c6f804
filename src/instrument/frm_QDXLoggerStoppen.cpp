/*
 * Ok hides the form, passes Register(), m_liste and the checked loggers (Gewaehlt) to
 * LoggerStoppenOk, then ends the form.
 */
#include "instrument/frm_QDXLoggerStoppen.h"

#include "state/Fensterregister.h"

namespace kovra {

frm_QDXLoggerStoppen::frm_QDXLoggerStoppen(QWidget* parent) : Loggerform(Loggerdialog::Stoppen, parent)
{
    setObjectName(QStringLiteral("frm_QDXLoggerStoppen"));
}

void frm_QDXLoggerStoppen::Ok()
{
    Verbergen();
    LoggerStoppenOk(Register(), m_liste, Gewaehlt());
    Beenden();
}

} // namespace kovra
