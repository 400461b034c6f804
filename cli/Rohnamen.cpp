/*
 * Replaces each command-line argument whose bytes do not survive a UTF-8 round trip with a
 * /proc/self/fd path to a descriptor opened on that file, and records the name as given.
 * ArgumenteLesen fills the shared name map that Anzeigename reads, so Anzeigename returns its path
 * unchanged for any argument ArgumenteLesen has not replaced.
 */
#include "Rohnamen.h"

#include <QDir>

#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kovra::cli {
namespace {

std::map<QString, QString>& Anzeigenamen()
{
    // A function-local static that ArgumenteLesen writes and Anzeigename reads, kept for the whole
    // run.
    static std::map<QString, QString> namen;
    return namen;
}

} // namespace

Befehlsargumente ArgumenteLesen(int argc, char* argv[])
{
    Befehlsargumente a;
    for (int i = 0; i < argc; ++i) {
        std::string roh(argv[i]);
        const QString text = QString::fromUtf8(roh);
        // An argument that round-trips through UTF-8 is kept as it is; argv[0] is always kept.
        if (i == 0 || text.toUtf8() == QByteArray::fromStdString(roh)) {
            a.texte << text;
            a.roh.push_back(std::move(roh));
            continue;
        }
        // "--out=NAME" names its file after the "=".
        const std::size_t gleich = roh.rfind("--", 0) == 0 ? roh.find('=') : std::string::npos;
        // For an argument without "--" in front, or without '=', vorn stays empty and the whole
        // argument is the name.
        const std::string vorn = gleich == std::string::npos ? std::string() : roh.substr(0, gleich + 1);
        const std::string name = roh.substr(vorn.size());
        struct stat info {};
        // Kept open, and open across the exec of the drawing program.
        const int fd = ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? ::open(name.c_str(), O_RDONLY) : -1;
        // When the argument is not an existing regular file, it is kept as given, but it is still
        // listed as a name that cannot be written.
        if (fd < 0) {
            a.texte << text;
            a.nichtBeschreibbar << QString::fromUtf8(name);
            a.roh.push_back(std::move(roh));
            continue;
        }
        // For example, descriptor 5 of "--out=NAME" gives the text and bytes
        // "--out=/proc/self/fd/5".
        const std::string ersatz = "/proc/self/fd/" + std::to_string(fd);
        a.texte << QString::fromStdString(vorn + ersatz);
        a.nichtBeschreibbar << QString::fromStdString(ersatz);
        Anzeigenamen()[QString::fromStdString(ersatz)] = QString::fromUtf8(name);
        a.roh.push_back(vorn + ersatz);
    }
    return a;
}

QString Anzeigename(const QString& pfad)
{
    const auto it = Anzeigenamen().find(pfad);
    return it == Anzeigenamen().end() ? pfad : it->second;
}

QString NichtBeschreibbar(const QString& name)
{
    return QStringLiteral("%1: the name is not UTF-8; such a file can be read, but not written under that name")
        .arg(QDir::toNativeSeparators(name));
}

} // namespace kovra::cli
