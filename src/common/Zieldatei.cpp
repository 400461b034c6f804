#include "common/Zieldatei.h"

#include "text/Texte.h"

#include <QDir>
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

namespace {

// One flush of the file to the disk: the errno of a failure, 0 when it went
// well. A file system that cannot flush this file (EINVAL, EROFS) loses
// nothing by it.
int Abgleichen(int fd)
{
#if defined(__unix__)
    if (::fdatasync(fd) == 0)
        return 0;
    const int nummer = errno;
    return nummer == EINVAL || nummer == EROFS ? 0 : nummer;
#else
    (void)fd;
    return 0;
#endif
}

QString Grund(int nummer)
{
    return QString::fromLocal8Bit(std::strerror(nummer));
}

} // namespace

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
            const int nummer = Abgleichen(fd);
            lk.lock();
            if (nummer != 0 && fehler == 0)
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
    return m->fehler == 0 ? QString() : Grund(m->fehler);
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
    // A short write (the disk filled up in the middle) sets no reason; the
    // write of the rest fails with it.
    while (!stueck.isEmpty()) {
        const qint64 geschrieben = m_datei->write(stueck.data(), stueck.size());
        if (geschrieben <= 0)
            return Misslungen();
        if (m_abgleich)
            m_abgleich->Geschrieben(geschrieben);
        stueck = stueck.sliced(geschrieben);
    }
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
    if (!m_abgleich->Beenden())
        return Misslungen(m_abgleich->Fehler());
    // The save file flushes too but passes over a failure: the rest written
    // since the last flush on the side goes to the disk here.
    if (const int nummer = Abgleichen(m_datei->handle()))
        return Misslungen(Grund(nummer));
    m_abgleich.reset();
    return static_cast<QSaveFile&>(*m_datei).commit() || Misslungen();
}

bool Zieldatei::Misslungen()
{
    return Misslungen(m_datei->errorString());
}

bool Zieldatei::Misslungen(const QString& grund)
{
    m_abgleich.reset();
    m_fehler = grund;
    if (auto* sicher = dynamic_cast<QSaveFile*>(m_datei.get()))
        sicher->cancelWriting();
    return false;
}

QString Zieldatei::Alles(const QString& pfad, QByteArrayView bytes)
{
    Zieldatei datei(pfad);
    if (datei.Oeffnen() && datei.Schreiben(bytes) && datei.Abschliessen())
        return {};
    return datei.Fehler();
}

QString Schreibfehler(const QString& pfad, const QString& grund)
{
    return LadeText(1009).arg(QDir::toNativeSeparators(pfad), grund);
}

} // namespace kovra
