#pragma once

#include "publish/Nachricht.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovra {

// The on-disk queue of messages waiting for the broker. Messages are
// appended to one file and handed out in order; a second file records how
// far the broker has confirmed them, so after a restart of the program
// sending goes on where it stopped (at worst a few messages go out twice,
// which their record key marks). Bounded: what waits may not exceed the
// limit, and a batch that does not fit is refused whole.
//
// The files are read as hostile: a torn last entry (the program died while
// writing) is cut off, an entry whose lengths do not fit ends the readable
// part there, and a position that is no entry boundary starts again at the
// first entry still held.
class Postausgang {
public:
    static constexpr qint64 kVorgabeGrenze = 64ll * 1024 * 1024;

    explicit Postausgang(QString ordner, qint64 grenzeBytes = kVorgabeGrenze);
    ~Postausgang();

    // Opens or creates the queue. False with `meldung` when it cannot be
    // used; true with a non-empty `meldung` when it was repaired.
    bool Oeffnen(QString& meldung);

    enum class Einreihung { Eingereiht, Voll, Schreibfehler };
    // Appends all messages, or none of them.
    Einreihung Einreihen(const std::vector<Nachricht>& nachrichten);

    // The next message not handed out yet, in order.
    std::optional<Nachricht> Naechste();
    // The oldest `anzahl` messages handed out are confirmed by the broker.
    void Bestaetigt(std::size_t anzahl);
    // Everything handed out but not confirmed is handed out again (after a
    // lost connection, by a sender that keeps no copies).
    void NochEinmal();

    // Messages not confirmed yet, and their size on disk.
    qint64 Wartend() const { return m_wartend; }
    qint64 WartendBytes() const { return m_ende - m_bestaetigt; }
    qint64 Grenze() const { return m_grenze; }

    QString Datei() const { return m_daten.fileName(); }

private:
    bool Durchsehen(QString& meldung);
    bool StandSchreiben();
    void Verdichten();
    std::optional<Nachricht> LeseEintrag(qint64 stelle, qint64& naechste);

    QString m_ordner;
    qint64 m_grenze;
    QFile m_daten;
    qint64 m_ende = 0;                // end of the last whole entry
    qint64 m_bestaetigt = 0;          // first entry not confirmed
    qint64 m_gelesen = 0;             // first entry not handed out
    std::vector<qint64> m_ausgegeben; // ends of the entries handed out, not confirmed
    qint64 m_wartend = 0;
    QElapsedTimer m_seitStand;
    bool m_standOffen = false; // a confirmation not written to disk yet
};

} // namespace kovra
