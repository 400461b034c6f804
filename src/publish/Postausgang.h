#pragma once

#include "publish/Nachricht.h"

#include <QElapsedTimer>
#include <QFile>
#include <QString>

#include <cstdint>
#include <map>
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
// Every entry carries a CRC-32. The files are read as hostile: a damaged
// entry (its checksum, mark or lengths do not fit) is never handed out but
// set aside, copied to outbox.damaged and counted, and reading goes on with
// the next sound entry; a torn last entry (the program died while writing)
// is set aside the same way; a position that is no entry boundary starts
// again at the first entry still held. A queue of the earlier format
// without checksums is taken over once, as far as its content can be
// checked.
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

    // Damaged entries set aside since the queue was opened, and the sentence
    // that says so.
    int Beiseitegelegt() const { return m_beiseitegelegt; }
    QString BeiseiteText() const;
    // Why the last Einreihen failed to write: the system's words.
    const QString& Fehler() const { return m_fehler; }

    // Messages not confirmed yet, and their size on disk.
    qint64 Wartend() const { return m_wartend; }
    qint64 WartendBytes() const { return m_ende - m_bestaetigt; }
    qint64 Grenze() const { return m_grenze; }

    QString Datei() const { return m_daten.fileName(); }

private:
    bool Durchsehen(QString& meldung);
    bool Neuanfang(QString& meldung);
    bool Umschreiben(QString& meldung);
    qint64 StandLesen() const;
    bool StandSchreiben();
    // Writes the confirmed position; the system's reason when that failed.
    QString StandSchreibenGrund();
    void Verdichten();
    static QByteArray Eintraege(const std::vector<Nachricht>& nachrichten, QString& fehler);
    // The sound entry at `stelle` (ending by `ende`), and where the next begins.
    bool LeseEintrag(qint64 stelle, qint64 ende, Nachricht& n, qint64& naechste);
    // The start of the first sound entry after `stelle`, or -1.
    qint64 NaechsterGanzer(qint64 stelle, qint64 ende);
    // Copies the bytes to outbox.damaged and counts at least `anzahl` entries.
    void Beiseitelegen(qint64 von, qint64 bis, int anzahl);
    // Past the damaged regions that start at `stelle`.
    qint64 Ueberspringen(qint64 stelle) const;

    QString m_ordner;
    qint64 m_grenze;
    QFile m_daten;
    qint64 m_ende = 0;                // end of the last whole entry
    qint64 m_bestaetigt = 0;          // first entry not confirmed
    qint64 m_gelesen = 0;             // first entry not handed out
    std::vector<qint64> m_ausgegeben; // ends of the entries handed out, not confirmed
    qint64 m_wartend = 0;
    std::map<qint64, qint64> m_luecken; // damaged regions set aside: start -> end
    int m_beiseitegelegt = 0;
    QString m_fehler;
    QElapsedTimer m_seitStand;
    bool m_standOffen = false; // a confirmation not written to disk yet
};

} // namespace kovra
