#include "common/Zieldatei.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#if defined(__unix__)
#include <unistd.h>
#endif

namespace kovra {

struct Plattenabgleich::Innen {
    // Unflushed bytes that wake the thread.
    static constexpr qint64 kSchwelle = qint64(4) << 20;

    std::mutex sperre;
    std::condition_variable wecker;
    qint64 offen = 0;
    bool ende = false;
    int fehler = 0; // errno of the first flush that failed
    std::thread faden;

    void Laufen(int fd)
    {
        std::unique_lock<std::mutex> lk(sperre);
        for (;;) {
            wecker.wait(lk, [this] { return ende || offen >= kSchwelle; });
            // A full share written just before the end is still flushed here,
            // so its error is seen.
            if (offen < kSchwelle)
                return;
            offen = 0;
            lk.unlock();
#if defined(__unix__)
            // A file system that cannot flush this file (EINVAL, EROFS) loses nothing by it.
            const int rc = ::fdatasync(fd);
            const int nummer = rc == 0 ? 0 : errno;
#else
            (void)fd;
            const int nummer = 0;
#endif
            lk.lock();
            if (nummer != 0 && nummer != EINVAL && nummer != EROFS && fehler == 0)
                fehler = nummer;
        }
    }
};

Plattenabgleich::Plattenabgleich(QFileDevice& datei) : m(std::make_unique<Innen>())
{
    const int fd = datei.handle();
    if (fd >= 0)
        m->faden = std::thread([this, fd] { m->Laufen(fd); });
}

Plattenabgleich::~Plattenabgleich()
{
    Beenden();
}

bool Plattenabgleich::Beenden()
{
    {
        const std::lock_guard<std::mutex> lk(m->sperre);
        m->ende = true;
    }
    m->wecker.notify_one();
    if (m->faden.joinable())
        m->faden.join();
    return m->fehler == 0;
}

QString Plattenabgleich::Fehler() const
{
    return m->fehler == 0 ? QString() : QString::fromLocal8Bit(std::strerror(m->fehler));
}

void Plattenabgleich::Geschrieben(qint64 bytes)
{
    bool wecken = false;
    {
        const std::lock_guard<std::mutex> lk(m->sperre);
        m->offen += bytes;
        wecken = m->offen >= Innen::kSchwelle;
    }
    if (wecken)
        m->wecker.notify_one();
}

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
    // Unbuffered: the pieces are large, a second copy would only cost.
    if (!m_datei->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Misslungen();
    if (!m_direkt)
        m_abgleich = std::make_unique<Plattenabgleich>(*m_datei);
    return true;
}

bool Zieldatei::Schreiben(QByteArrayView stueck)
{
    if (m_datei->write(stueck.data(), stueck.size()) != stueck.size())
        return Misslungen();
    if (m_abgleich)
        m_abgleich->Geschrieben(stueck.size());
    return true;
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
    if (!m_abgleich->Beenden()) {
        const QString grund = m_abgleich->Fehler();
        Misslungen();
        m_fehler = grund;
        return false;
    }
    m_abgleich.reset();
    return static_cast<QSaveFile&>(*m_datei).commit() || Misslungen();
}

bool Zieldatei::Misslungen()
{
    m_abgleich.reset();
    m_fehler = m_datei->errorString();
    if (auto* sicher = dynamic_cast<QSaveFile*>(m_datei.get()))
        sicher->cancelWriting();
    return false;
}

} // namespace kovra
