/*
 * Finds the user guide relative to the program folder.
 */
#include "app/Handbuch.h"

#include <QDir>
#include <QFileInfo>

namespace kovra {

QString HandbuchPfad(const QString& programmordner)
{
    const QDir ordner(programmordner);
    for (const char* relativ : {"../share/doc/kovralog/user-guide.md", "../../docs/user-guide.md"}) {
        const QFileInfo datei(ordner.filePath(QLatin1String(relativ)));
        // The installed location is tried before the build-tree one; canonicalFilePath resolves
        // the ".." steps.
        if (datei.isFile())
            return datei.canonicalFilePath();
    }
    return {};
}

} // namespace kovra
