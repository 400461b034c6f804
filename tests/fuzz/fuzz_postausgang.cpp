// libFuzzer target for the reader of the on-disk message queue (outbox.kmq
// and its position file outbox.pos). Built with KOVRA_POSTAUSGANG_SAAT it is
// instead the seed writer: queues as the program leaves them.
//
// An input is one flag byte, then (when bit 0 is set) the 16 bytes of the
// position file, then the queue file. Besides "no crash, no overflow, no
// huge allocation" it checks what the queue promises for any file: it
// opens, hands out exactly as many messages as it says are waiting, a second
// opening of the repaired file hands out the same ones, a new message goes
// in behind them, and what was confirmed before a restart stays confirmed.

#include "publish/Postausgang.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace kovra;

namespace {

// scripts/fuzz hands over a folder of its own in KOVRA_FUZZ_ORDNER and
// removes it afterwards; otherwise a RAM disk when there is one.
QString Vorlage()
{
    const QString shm = QStringLiteral("/dev/shm");
    QString basis = qEnvironmentVariable("KOVRA_FUZZ_ORDNER");
    if (basis.isEmpty())
        basis = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable() ? shm : QDir::tempPath();
    return basis + QStringLiteral("/kovra-postausgang-XXXXXX");
}

void Schreiben(const QString& pfad, QByteArrayView inhalt)
{
    QFile f(pfad);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(inhalt.data(), inhalt.size()) != inhalt.size())
        std::abort();
}

} // namespace

#ifndef KOVRA_POSTAUSGANG_SAAT

namespace {

const QTemporaryDir& Ordner()
{
    static const QTemporaryDir dir(Vorlage());
    if (!dir.isValid()) {
        std::fprintf(stderr, "postausgang: no temporary folder\n");
        std::exit(1);
    }
    return dir;
}

bool Gleich(const Nachricht& a, const Nachricht& b)
{
    return a.thema == b.thema && a.inhalt == b.inhalt && a.behalten == b.behalten;
}

// Everything the queue hands out, checked against its own count.
std::vector<Nachricht> AllesHolen(Postausgang& a)
{
    std::vector<Nachricht> alle;
    while (std::optional<Nachricht> n = a.Naechste()) {
        if (n->thema.isEmpty())
            std::abort();
        alle.push_back(std::move(*n));
        if (qint64(alle.size()) > a.Wartend())
            std::abort();
    }
    return alle;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* daten, size_t groesse)
{
    const QString ordner = Ordner().path();
    QByteArrayView v(reinterpret_cast<const char*>(daten), qsizetype(groesse));
    const uint8_t merkmale = v.isEmpty() ? 0 : uint8_t(v[0]);
    v = v.sliced(std::min<qsizetype>(1, v.size()));
    QFile::remove(ordner + QStringLiteral("/outbox.pos"));
    if (merkmale & 1) {
        const qsizetype n = std::min<qsizetype>(16, v.size());
        Schreiben(ordner + QStringLiteral("/outbox.pos"), v.first(n));
        v = v.sliced(n);
    }
    Schreiben(ordner + QStringLiteral("/outbox.kmq"), v);

    std::vector<Nachricht> erst;
    {
        Postausgang a(ordner);
        QString meldung;
        // A folder that can be written always gives a usable queue.
        if (!a.Oeffnen(meldung))
            std::abort();
        if (a.WartendBytes() < 0 || a.WartendBytes() > qint64(groesse))
            std::abort();
        erst = AllesHolen(a);
        if (qint64(erst.size()) != a.Wartend())
            std::abort();
    }
    // The repaired file reads the same the second time.
    std::optional<Postausgang> b(std::in_place, ordner);
    QString meldung;
    if (!b->Oeffnen(meldung))
        std::abort();
    std::vector<Nachricht> zweit = AllesHolen(*b);
    if (zweit.size() != erst.size())
        std::abort();
    for (std::size_t i = 0; i < erst.size(); ++i) {
        if (!Gleich(erst[i], zweit[i]))
            std::abort();
    }

    // A new message goes in behind what waits; the first half is confirmed.
    const Nachricht neu{"kovra/fuzz/neu", "{\"value\":1}", true};
    if (b->Einreihen({neu}) != Postausgang::Einreihung::Eingereiht)
        std::abort();
    std::optional<Nachricht> letzte = b->Naechste();
    if (!letzte || !Gleich(*letzte, neu) || b->Naechste())
        std::abort();
    zweit.push_back(neu);
    const std::size_t bestaetigt = zweit.size() / 2;
    b->Bestaetigt(bestaetigt);
    if (b->Wartend() != qint64(zweit.size() - bestaetigt))
        std::abort();
    // Closed and opened again, as after a restart of the program.
    b.reset();
    b.emplace(ordner);
    if (!b->Oeffnen(meldung))
        std::abort();
    const std::vector<Nachricht> rest = AllesHolen(*b);
    if (rest.size() != zweit.size() - bestaetigt)
        std::abort();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (!Gleich(rest[i], zweit[bestaetigt + i]))
            std::abort();
    }
    return 0;
}

#else

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fputs("usage: postausgang_saat FOLDER\n", stderr);
        return 2;
    }
    const QDir ziel(QString::fromLocal8Bit(argv[1]));
    int nummer = 0;
    // Leaves the queue as it is on disk, with its position file, as one input.
    const auto ablegen = [&](const QString& ordner) {
        QFile kmq(ordner + QStringLiteral("/outbox.kmq")), pos(ordner + QStringLiteral("/outbox.pos"));
        if (!kmq.open(QIODevice::ReadOnly))
            std::abort();
        QByteArray eingabe(1, pos.open(QIODevice::ReadOnly) ? '\1' : '\0');
        if (pos.isOpen())
            eingabe += pos.read(16);
        eingabe += kmq.readAll();
        Schreiben(ziel.filePath(QStringLiteral("saat-%1").arg(++nummer)), eingabe);
    };
    const auto nachrichten = [](int von, int bis, bool behalten) {
        std::vector<Nachricht> n;
        for (int i = von; i <= bis; ++i)
            n.push_back({QByteArray("lab/st1/0A0B0C0D/") + QByteArray::number(i % 4 + 1) + "-Temp",
                         "{\"value\":" + QByteArray::number(i) + ",\"key\":\"x-" + QByteArray::number(i) + "\"}",
                         behalten});
        return n;
    };
    // Fresh and empty; some waiting; some confirmed; all confirmed.
    for (int fall = 0; fall < 4; ++fall) {
        const QTemporaryDir dir(Vorlage());
        {
            Postausgang a(dir.path());
            QString meldung;
            if (!a.Oeffnen(meldung))
                std::abort();
            if (fall > 0) {
                (void)a.Einreihen(nachrichten(1, 6, false));
                (void)a.Einreihen(nachrichten(7, 8, true));
            }
            if (fall >= 2) {
                for (int i = 0; i < 8; ++i)
                    (void)a.Naechste();
                a.Bestaetigt(fall == 2 ? 3 : 8);
            }
        }
        ablegen(dir.path());
    }
    return 0;
}

#endif
