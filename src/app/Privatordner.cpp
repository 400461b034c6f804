/*
 * Creates and checks the per-user folder for the single-instance socket, and checks who is at the
 * other end of a local socket. LaufzeitBasis picks the base folder and PrivatenOrdnerSichern
 * creates or verifies the folder in it. LaufzeitordnerSichern points XDG_RUNTIME_DIR at such a
 * folder when the session gives none. PartnerIstNutzer compares the peer's user id with this
 * process's effective user id.
 */
#include "app/Privatordner.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra {
namespace {

// Joins path and reason, e.g. "/tmp/kovralog-1000: not a folder".
QString Grund(const QString& pfad, const char* was)
{
    return QStringLiteral("%1: %2").arg(pfad, QLatin1String(was));
}

} // namespace

QString LaufzeitBasis()
{
    // Read directly: Qt's own lookup warns on every call when it is unset.
    const QString laufzeit = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return laufzeit.isEmpty() ? QDir::tempPath() : laufzeit;
}

Privatordner PrivatenOrdnerSichern(const QString& basis)
{
    const QString pfad = basis + QStringLiteral("/kovralog-") + QString::number(geteuid());
    const QByteArray name = QFile::encodeName(pfad);
    // EEXIST is accepted because mkdir leaves an existing folder's mode untouched, so the checks
    // below decide whether it may be used.
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {{}, Grund(pfad, std::strerror(errno))};
    // lstat, so a symbolic link planted in its place is not followed.
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return {{}, Grund(pfad, std::strerror(errno))};
    if (!S_ISDIR(info.st_mode))
        return {{}, Grund(pfad, "not a folder")};
    if (info.st_uid != geteuid())
        return {{}, Grund(pfad, "owned by another user")};
    // chmod runs only when group or other bits are set: mode 0755 gives 0755 & 077 = 055, so it is
    // tightened to 0700.
    if ((info.st_mode & 077) != 0 && ::chmod(name.constData(), 0700) != 0)
        return {{}, Grund(pfad, std::strerror(errno))};
    return {pfad, {}};
}

void LaufzeitordnerSichern()
{
    // A variable that is already set is left as it is, wherever it points.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const Privatordner ordner = PrivatenOrdnerSichern(QDir::tempPath());
    // On failure the variable stays unset and the reason is dropped.
    if (!ordner.pfad.isEmpty())
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(ordner.pfad));
}

bool PartnerIstNutzer(qintptr socket)
{
    struct ucred partner {};
    socklen_t laenge = sizeof partner;
    // Returns false when getsockopt fails, so an unknown peer never counts as this user.
    return ::getsockopt(int(socket), SOL_SOCKET, SO_PEERCRED, &partner, &laenge) == 0 && partner.uid == geteuid();
}

} // namespace kovra
