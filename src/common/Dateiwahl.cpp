/*
 * Helpers for file dialogs that work only on strings and the file system. They take the extension
 * from a filter, choose the start folder, append a missing extension and derive a proposed name
 * from a window title.
 */
#include "common/Dateiwahl.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace kovra {

QString Dateiendung(const QString& filter)
{
    // Takes the first pattern of the first filter: "Data|*.bmd;*.bak" gives "bmd", while "*.*" or
    // "*" gives empty.
    const QString muster = filter.section(QLatin1Char('|'), 1, 1).section(QLatin1Char(';'), 0, 0).trimmed();
    if (!muster.startsWith(QLatin1String("*.")) || muster.count(QLatin1Char('*')) != 1)
        return {};
    return muster.mid(2);
}

QString Startpfad(const Dateidialog& dialog, const QString& letzterOrdner, const QString& dokumente)
{
    if (QDir::isAbsolutePath(dialog.dateiname))
        return dialog.dateiname;
    // A remembered folder that no longer exists falls back to dokumente.
    const QString ordner = !letzterOrdner.isEmpty() && QFileInfo(letzterOrdner).isDir() ? letzterOrdner : dokumente;
    return dialog.dateiname.isEmpty() ? ordner : QDir(ordner).filePath(dialog.dateiname);
}

QString MitEndung(const QString& pfad, const QString& endung)
{
    if (endung.isEmpty() || !QFileInfo(pfad).suffix().isEmpty())
        return pfad;
    return pfad + QLatin1Char('.') + endung;
}

QString Dateivorschlag(const QString& titel, const QDate& tag, const QString& endung)
{
    const QFileInfo datei(titel);
    // A title that is a .bmd file name keeps its base name; any other title gets its forbidden
    // characters replaced and the day appended.
    if (datei.suffix().compare(QLatin1String("bmd"), Qt::CaseInsensitive) == 0)
        return datei.completeBaseName() + QLatin1Char('.') + endung;
    static const QRegularExpression verboten(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]+"));
    QString name = titel;
    name.replace(verboten, QStringLiteral("-"));
    return name.simplified() + QLatin1Char(' ') + tag.toString(Qt::ISODate) + QLatin1Char('.') + endung;
}

} // namespace kovra
