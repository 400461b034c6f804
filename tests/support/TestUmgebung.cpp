/*
 * Gives the tests a private temporary tree with config, runtime and data folders. It points the
 * XDG variables and Qt's INI user settings path there. Between tests it empties the two settings
 * stores, resets the program state and sets the code page.
 */
#include "support/TestUmgebung.h"

#include "state/Fensterregister.h"
#include "bus/Schnittstelle.h"
#include "common/Codepage.h"
#include "settings/Regionalwerte.h"
#include "state/Programmzustand.h"
#include "text/Texte.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kovra::test {
namespace {
// Kept by pointer so the folder outlives the setup call and stays for the whole run.
QTemporaryDir* g_ordner = nullptr;
} // namespace

void PrivateUmgebungEinrichten()
{
    g_ordner = new QTemporaryDir;
    const QString wurzel = g_ordner->path();
    QDir(wurzel).mkpath(QStringLiteral("config"));
    QDir(wurzel).mkpath(QStringLiteral("runtime"));
    QDir(wurzel).mkpath(QStringLiteral("data"));
    // Owner-only access, as Qt expects of a runtime folder.
    QFile::setPermissions(wurzel + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", (wurzel + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", (wurzel + QStringLiteral("/runtime")).toUtf8());
    // Recovery files of live recordings go to the data folder.
    qputenv("XDG_DATA_HOME", (wurzel + QStringLiteral("/data")).toUtf8());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, wurzel + QStringLiteral("/config"));
}

void EinstellungenLeeren()
{
    // Organisation and application share one name in each store.
    for (const char* anwendung : {"KOVRA", "CV_COMPorts"}) {
        QSettings s(QSettings::IniFormat, QSettings::UserScope, QLatin1String(anwendung), QLatin1String(anwendung));
        s.clear();
        // Syncing writes the emptied store at once.
        s.sync();
    }
}

void FrischerZustand()
{
    ZustandZuruecksetzen();
    SetzeAktiveCodepage(Codepage::Windows1252);
}

} // namespace kovra::test
