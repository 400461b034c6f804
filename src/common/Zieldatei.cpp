#include "common/Zieldatei.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kovra {

Zieldatei::Zieldatei(const QString& pfad) : m_pfad(pfad)
{
}

Zieldatei::~Zieldatei() = default;

bool Zieldatei::Oeffnen()
{
    const QFileInfo info(m_pfad);
    m_direkt = info.exists() && !info.isFile();
    if (m_direkt)
        m_datei = std::make_unique<QFile>(m_pfad);
    else
        m_datei = std::make_unique<QSaveFile>(m_pfad);
    return m_datei->open(QIODevice::WriteOnly) || Misslungen();
}

bool Zieldatei::Schreiben(QByteArrayView stueck)
{
    return m_datei->write(stueck.data(), stueck.size()) == stueck.size() || Misslungen();
}

bool Zieldatei::Abschliessen()
{
    // The save file would report a commit as done even when its last
    // buffered piece found the disk full.
    if (!m_datei->flush())
        return Misslungen();
    if (m_direkt) {
        m_datei->close();
        return true;
    }
    return static_cast<QSaveFile&>(*m_datei).commit() || Misslungen();
}

bool Zieldatei::Misslungen()
{
    m_fehler = m_datei->errorString();
    if (auto* sicher = dynamic_cast<QSaveFile*>(m_datei.get()))
        sicher->cancelWriting();
    return false;
}

} // namespace kovra
