#include "publish/Postausgang.h"

#include "common/Zieldatei.h"
#include "text/Texte.h"

#include <QDir>
#include <QJsonDocument>
#include <QtEndian>

#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kovra {
namespace {

constexpr char kKennung[] = "KOVRAMQ2";      // 8 bytes at the start of the queue file
constexpr char kAlteKennung[] = "KOVRAMQ1";  // the same without checksums, from earlier versions
constexpr char kStandKennung[] = "KOVRAPO1"; // 8 bytes at the start of the position file
constexpr qint64 kKopf = 8;
// An entry: mark, length of the rest, flags, topic length, topic, payload,
// CRC-32 of everything from the length on. The mark lets a reader find the
// next entry after a damaged one.
constexpr char kMarke[] = "KQ\xa5\x5a";
constexpr qint64 kMarkenlaenge = 4;
constexpr qint64 kEintragskopf = kMarkenlaenge + 4 + 1 + 2;
constexpr qint64 kPruefsummenlaenge = 4;
constexpr qint64 kAlterEintragskopf = 4 + 1 + 2; // length of the rest, flags, topic length
constexpr quint32 kMaxEintrag = 1024 * 1024;     // no message is larger
// A confirmation reaches the disk at most this late; a crash in between
// sends those messages again.
constexpr qint64 kStandAbstandMs = 500;

// CRC-32 (IEEE 802.3, as zlib and PNG use it).
quint32 Crc32(const char* daten, qsizetype laenge)
{
    static const auto tafel = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < laenge; ++i)
        crc = tafel[(crc ^ quint8(daten[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// The fields after the length, checked against each other; false when they
// do not fit.
bool Zerlegen(const QByteArray& rest, quint32 laenge, Nachricht& n)
{
    const auto merkmale = quint8(rest[0]);
    const auto themenlaenge = qFromLittleEndian<quint16>(rest.constData() + 1);
    if (laenge < 3u + themenlaenge || themenlaenge == 0 || merkmale > 1)
        return false;
    n.thema = rest.mid(3, themenlaenge);
    n.inhalt = rest.mid(3 + themenlaenge, laenge - 3 - themenlaenge);
    n.behalten = merkmale & 1;
    return true;
}

} // namespace

Postausgang::Postausgang(QString ordner, qint64 grenzeBytes) : m_ordner(std::move(ordner)), m_grenze(grenzeBytes)
{
}

Postausgang::~Postausgang()
{
    if (m_standOffen)
        StandSchreiben();
}

bool Postausgang::Oeffnen(QString& meldung)
{
    meldung.clear();
    if (!QDir().mkpath(m_ordner)) {
        meldung = QStringLiteral("%1: cannot create the folder").arg(QDir::toNativeSeparators(m_ordner));
        return false;
    }
    m_daten.setFileName(m_ordner + QStringLiteral("/outbox.kmq"));
    if (!m_daten.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        meldung = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_daten.fileName()), m_daten.errorString());
        return false;
    }
    const bool ok = Durchsehen(meldung);
    if (ok && m_beiseitegelegt > 0) {
        const QString text = BeiseiteText();
        meldung = meldung.isEmpty() ? text : meldung + QLatin1Char('\n') + text;
    }
    return ok;
}

QString Postausgang::BeiseiteText() const
{
    return LadeText(1771)
        .arg(QDir::toNativeSeparators(Datei()))
        .arg(m_beiseitegelegt)
        .arg(QDir::toNativeSeparators(m_ordner + QStringLiteral("/outbox.damaged")));
}

// Finds the sound entries, sets damaged ones aside and finds the confirmed
// position.
bool Postausgang::Durchsehen(QString& meldung)
{
    const qint64 groesse = m_daten.size();
    const QByteArray kennung = m_daten.read(kKopf);
    if (kennung == QByteArray(kAlteKennung, kKopf))
        return Umschreiben(meldung);
    if (groesse < kKopf || kennung != QByteArray(kKennung, kKopf)) {
        if (groesse > 0) {
            meldung = QStringLiteral("%1 was no message queue; it was started afresh")
                          .arg(QDir::toNativeSeparators(m_daten.fileName()));
            Beiseitelegen(0, groesse, 0);
        }
        return Neuanfang(meldung);
    }
    // Damage behind the confirmed position was set aside when it was found.
    // A position outside the file is damaged itself: it confirms nothing,
    // and everything that waits is sent again.
    qint64 bestaetigt = StandLesen();
    if (bestaetigt < kKopf || bestaetigt > groesse)
        bestaetigt = -1;
    std::vector<qint64> anfaenge; // of the sound entries
    qint64 stelle = kKopf, naechste = 0;
    m_luecken.clear();
    Nachricht n;
    while (stelle < groesse) {
        if (LeseEintrag(stelle, groesse, n, naechste)) {
            anfaenge.push_back(stelle);
            stelle = naechste;
            continue;
        }
        const qint64 weiter = NaechsterGanzer(stelle, groesse);
        if (weiter < 0)
            break;
        if (stelle >= bestaetigt)
            Beiseitelegen(stelle, weiter, 1);
        m_luecken[stelle] = weiter;
        stelle = weiter;
    }
    // A position that changes here goes to disk at once: left as it was, it
    // could fall on an entry boundary again once new messages are appended,
    // and those would be skipped.
    bool korrigiert = false;
    if (stelle != groesse) {
        // A torn last entry (the program died while writing) or a damaged
        // one; damaged after it was sent, it is only cut off, and the
        // position moves to the new end.
        if (bestaetigt <= stelle) {
            meldung = QStringLiteral("%1: %2 bytes at the end were no whole message and were set aside")
                          .arg(QDir::toNativeSeparators(m_daten.fileName()))
                          .arg(groesse - stelle);
            Beiseitelegen(stelle, groesse, 0);
        } else {
            bestaetigt = stelle;
            korrigiert = true;
        }
        if (!m_daten.resize(stelle))
            return false;
    }
    m_ende = stelle;

    // The confirmed position: an entry boundary; inside damaged entries it
    // moves past them.
    if (auto l = m_luecken.upper_bound(bestaetigt); l != m_luecken.begin() && bestaetigt < std::prev(l)->second)
        bestaetigt = std::prev(l)->second;
    if (bestaetigt != m_ende && !std::binary_search(anfaenge.begin(), anfaenge.end(), bestaetigt)) {
        if (meldung.isEmpty())
            meldung = QStringLiteral("%1: the sent position was damaged; waiting messages are sent again")
                          .arg(QDir::toNativeSeparators(m_ordner + QStringLiteral("/outbox.pos")));
        bestaetigt = kKopf;
        korrigiert = true;
    }
    m_bestaetigt = m_gelesen = Ueberspringen(bestaetigt);
    m_wartend = qint64(anfaenge.end() - std::lower_bound(anfaenge.begin(), anfaenge.end(), bestaetigt));
    m_ausgegeben.clear();
    if (korrigiert && !StandSchreiben()) {
        meldung = QStringLiteral("%1: cannot be written")
                      .arg(QDir::toNativeSeparators(m_ordner + QStringLiteral("/outbox.pos")));
        return false;
    }
    return true;
}

bool Postausgang::Neuanfang(QString& meldung)
{
    if (!m_daten.resize(0) || !m_daten.seek(0) || m_daten.write(kKennung, kKopf) != kKopf || !m_daten.flush()) {
        meldung = m_daten.errorString();
        return false;
    }
    m_ende = m_bestaetigt = m_gelesen = kKopf;
    m_wartend = 0;
    m_luecken.clear();
    m_ausgegeben.clear();
    return StandSchreiben();
}

// A queue of an earlier version, without checksums: its waiting entries are
// checked as well as their content allows (a topic of valid UTF-8, a payload
// that is one JSON object), written anew with checksums, and the others set
// aside. The confirmed position goes to the start first: a crash before the
// new file is in place sends the old entries again rather than skipping any.
bool Postausgang::Umschreiben(QString& meldung)
{
    struct Alt {
        qint64 von, bis;
        std::optional<Nachricht> n; // nullopt: not safe to send
    };
    std::vector<Alt> alte;
    const qint64 groesse = m_daten.size();
    for (qint64 stelle = kKopf; stelle < groesse;) {
        if (!m_daten.seek(stelle))
            break;
        const QByteArray kopf = m_daten.read(kAlterEintragskopf);
        if (kopf.size() != kAlterEintragskopf)
            break;
        const auto laenge = qFromLittleEndian<quint32>(kopf.constData());
        Nachricht n;
        if (laenge > kMaxEintrag || laenge < 3 || stelle + 4 + qint64(laenge) > groesse
            || !Zerlegen(kopf.mid(4) + m_daten.read(laenge - 3), laenge, n))
            break;
        const bool sicher = !n.thema.contains('\0') && QByteArrayView(n.thema).isValidUtf8()
                            && QJsonDocument::fromJson(n.inhalt).isObject();
        alte.push_back({stelle, stelle + 4 + qint64(laenge), sicher ? std::optional(std::move(n)) : std::nullopt});
        stelle += 4 + laenge;
    }
    const qint64 stand = StandLesen();
    const auto erster = std::find_if(alte.begin(), alte.end(), [&](const Alt& a) { return a.von == stand; });
    const bool bekannt = erster != alte.end() || (alte.empty() ? stand == kKopf : stand == alte.back().bis);
    std::vector<Nachricht> wartend;
    for (auto a = bekannt ? erster : alte.begin(); a != alte.end(); ++a) {
        if (a->n)
            wartend.push_back(*a->n);
        else
            Beiseitelegen(a->von, a->bis, 1);
    }
    QString fehler;
    const QByteArray eintraege = Eintraege(wartend, fehler);
    m_bestaetigt = kKopf;
    if (fehler.isEmpty()) {
        if (const QString grund = StandSchreibenGrund(); !grund.isEmpty())
            fehler = Schreibfehler(m_ordner + QStringLiteral("/outbox.pos"), grund);
    }
    if (fehler.isEmpty()) {
        if (const QString grund = Zieldatei::Alles(m_daten.fileName(), QByteArray(kKennung, kKopf) + eintraege);
            !grund.isEmpty())
            fehler = Schreibfehler(m_daten.fileName(), grund);
    }
    if (!fehler.isEmpty()) {
        meldung = fehler;
        return false;
    }
    m_daten.close();
    if (!m_daten.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        meldung = m_daten.errorString();
        return false;
    }
    const QString uebernommen = QStringLiteral("%1 came from an earlier version; %2 waiting messages were taken over%3")
                                    .arg(QDir::toNativeSeparators(m_daten.fileName()))
                                    .arg(wartend.size())
                                    .arg(bekannt
                                             ? QString()
                                             : QStringLiteral(" (the sent position was unknown: all are sent again)"));
    if (!Durchsehen(meldung))
        return false;
    meldung = meldung.isEmpty() ? uebernommen : uebernommen + QLatin1Char('\n') + meldung;
    return true;
}

// The confirmed position as the position file gives it: the first entry
// without one, -1 when the file is damaged.
qint64 Postausgang::StandLesen() const
{
    QFile stand(m_ordner + QStringLiteral("/outbox.pos"));
    if (!stand.open(QIODevice::ReadOnly))
        return kKopf;
    const QByteArray inhalt = stand.read(64);
    if (inhalt.size() == 16 && inhalt.startsWith(QByteArray(kStandKennung, 8)))
        return qFromLittleEndian<qint64>(inhalt.constData() + 8);
    return -1;
}

// The entries of the messages as they are written to the file.
QByteArray Postausgang::Eintraege(const std::vector<Nachricht>& nachrichten, QString& fehler)
{
    QByteArray block;
    for (const Nachricht& n : nachrichten) {
        const qint64 laenge = 3 + n.thema.size() + n.inhalt.size() + kPruefsummenlaenge;
        if (n.thema.isEmpty() || n.thema.size() > 0xFFFF || laenge > kMaxEintrag) {
            fehler = QStringLiteral("a message too large for the queue");
            return {};
        }
        const qsizetype anfang = block.size();
        char kopf[kEintragskopf];
        std::memcpy(kopf, kMarke, kMarkenlaenge);
        qToLittleEndian<quint32>(quint32(laenge), kopf + kMarkenlaenge);
        kopf[kMarkenlaenge + 4] = char(n.behalten ? 1 : 0);
        qToLittleEndian<quint16>(quint16(n.thema.size()), kopf + kMarkenlaenge + 5);
        block.append(kopf, kEintragskopf).append(n.thema).append(n.inhalt);
        char pruefsumme[kPruefsummenlaenge];
        qToLittleEndian<quint32>(
            Crc32(block.constData() + anfang + kMarkenlaenge, block.size() - anfang - kMarkenlaenge), pruefsumme);
        block.append(pruefsumme, kPruefsummenlaenge);
    }
    return block;
}

bool Postausgang::LeseEintrag(qint64 stelle, qint64 ende, Nachricht& n, qint64& naechste)
{
    if (ende - stelle < kEintragskopf + kPruefsummenlaenge || !m_daten.seek(stelle))
        return false;
    const QByteArray kopf = m_daten.read(kEintragskopf);
    if (kopf.size() != kEintragskopf || !kopf.startsWith(QByteArray(kMarke, kMarkenlaenge)))
        return false;
    const auto laenge = qFromLittleEndian<quint32>(kopf.constData() + kMarkenlaenge);
    const qint64 gesamt = kMarkenlaenge + 4 + qint64(laenge);
    if (laenge > kMaxEintrag || laenge < 3 + kPruefsummenlaenge || stelle + gesamt > ende)
        return false;
    const QByteArray rest = m_daten.read(laenge - 3);
    if (rest.size() != qint64(laenge) - 3)
        return false;
    const QByteArray geprueft = kopf.mid(kMarkenlaenge) + rest.left(rest.size() - kPruefsummenlaenge);
    if (Crc32(geprueft.constData(), geprueft.size())
        != qFromLittleEndian<quint32>(rest.constData() + rest.size() - kPruefsummenlaenge))
        return false;
    if (!Zerlegen(geprueft.mid(4), laenge - quint32(kPruefsummenlaenge), n))
        return false;
    naechste = stelle + gesamt;
    return true;
}

qint64 Postausgang::NaechsterGanzer(qint64 stelle, qint64 ende)
{
    Nachricht n;
    qint64 naechste = 0;
    // Read in blocks; a mark across two blocks is found by the overlap.
    constexpr qint64 kBlock = 64 * 1024;
    for (qint64 von = stelle + 1; von < ende; von += kBlock) {
        if (!m_daten.seek(von))
            return -1;
        const QByteArray block = m_daten.read(std::min(kBlock + kMarkenlaenge - 1, ende - von));
        for (qsizetype i = block.indexOf(QByteArrayView(kMarke, kMarkenlaenge)); i >= 0 && i < kBlock;
             i = block.indexOf(QByteArrayView(kMarke, kMarkenlaenge), i + 1)) {
            if (LeseEintrag(von + i, ende, n, naechste))
                return von + i;
        }
    }
    return -1;
}

void Postausgang::Beiseitelegen(qint64 von, qint64 bis, int anzahl)
{
    if (m_daten.seek(von)) {
        // Each mark in the region stands for one entry that was there.
        const QByteArray bereich = m_daten.read(bis - von);
        anzahl = std::max<int>(anzahl, int(bereich.count(QByteArrayView(kMarke, kMarkenlaenge))));
    }
    m_beiseitegelegt += anzahl;
    QFile beiseite(m_ordner + QStringLiteral("/outbox.damaged"));
    if (!m_daten.seek(von) || !beiseite.open(QIODevice::Append))
        return;
    for (qint64 stelle = von; stelle < bis;) {
        const QByteArray stueck = m_daten.read(std::min<qint64>(bis - stelle, 1024 * 1024));
        if (stueck.isEmpty() || beiseite.write(stueck) != stueck.size())
            return;
        stelle += stueck.size();
    }
}

qint64 Postausgang::Ueberspringen(qint64 stelle) const
{
    for (auto l = m_luecken.find(stelle); l != m_luecken.end(); l = m_luecken.find(stelle))
        stelle = l->second;
    return stelle;
}

Postausgang::Einreihung Postausgang::Einreihen(const std::vector<Nachricht>& nachrichten)
{
    m_fehler.clear();
    const QByteArray block = Eintraege(nachrichten, m_fehler);
    if (!m_fehler.isEmpty())
        return Einreihung::Schreibfehler;
    if (WartendBytes() + block.size() > m_grenze)
        return Einreihung::Voll;
    if (m_ende - m_bestaetigt == 0 && m_ende > kKopf && m_ausgegeben.empty())
        Verdichten();
    else if (m_ende + block.size() > 2 * m_grenze)
        Verdichten();
    // The system's words (ENOSPC: "No space left on device"): Qt's own text
    // misses them when a write stopped part-way.
    errno = 0;
    bool ok = m_daten.seek(m_ende) && m_daten.write(block) == block.size() && m_daten.flush()
              && ::fsync(m_daten.handle()) == 0;
    if (!ok)
        m_fehler = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : m_daten.errorString();
    if (!ok) {
        // Whatever part of the batch was written is cut off again.
        (void)m_daten.resize(m_ende);
        return Einreihung::Schreibfehler;
    }
    m_ende += block.size();
    m_wartend += qint64(nachrichten.size());
    return Einreihung::Eingereiht;
}

std::optional<Nachricht> Postausgang::Naechste()
{
    Nachricht n;
    qint64 naechste = 0;
    while (m_gelesen < m_ende) {
        if (LeseEintrag(m_gelesen, m_ende, n, naechste)) {
            m_gelesen = Ueberspringen(naechste);
            m_ausgegeben.push_back(m_gelesen);
            return n;
        }
        // Damaged since it was queued: set aside, and on with the next
        // sound entry.
        qint64 weiter = NaechsterGanzer(m_gelesen, m_ende);
        if (weiter < 0)
            weiter = m_ende;
        const int vorher = m_beiseitegelegt;
        Beiseitelegen(m_gelesen, weiter, 1);
        m_wartend = std::max<qint64>(qint64(m_ausgegeben.size()), m_wartend - (m_beiseitegelegt - vorher));
        m_luecken[m_gelesen] = weiter;
        m_gelesen = Ueberspringen(weiter);
        if (m_ausgegeben.empty()) {
            m_bestaetigt = m_gelesen;
            m_standOffen = true;
        } else {
            m_ausgegeben.back() = m_gelesen;
        }
    }
    return std::nullopt;
}

void Postausgang::Bestaetigt(std::size_t anzahl)
{
    anzahl = std::min(anzahl, m_ausgegeben.size());
    if (anzahl == 0)
        return;
    m_bestaetigt = m_ausgegeben[anzahl - 1];
    m_ausgegeben.erase(m_ausgegeben.begin(), m_ausgegeben.begin() + qsizetype(anzahl));
    m_wartend -= qint64(anzahl);
    m_standOffen = true;
    if (m_bestaetigt == m_ende || !m_seitStand.isValid() || m_seitStand.elapsed() >= kStandAbstandMs)
        StandSchreiben();
}

void Postausgang::NochEinmal()
{
    m_gelesen = m_bestaetigt;
    m_ausgegeben.clear();
}

bool Postausgang::StandSchreiben()
{
    return StandSchreibenGrund().isEmpty();
}

QString Postausgang::StandSchreibenGrund()
{
    char inhalt[16];
    std::memcpy(inhalt, kStandKennung, 8);
    qToLittleEndian<qint64>(m_bestaetigt, inhalt + 8);
    m_seitStand.start();
    const QString grund = Zieldatei::Alles(m_ordner + QStringLiteral("/outbox.pos"), QByteArrayView(inhalt, 16));
    m_standOffen = !grund.isEmpty();
    return grund;
}

// Drops the confirmed front of the file: the waiting tail moves to the start.
void Postausgang::Verdichten()
{
    if (m_bestaetigt <= kKopf)
        return;
    if (!m_daten.seek(m_bestaetigt))
        return;
    const QByteArray rest = m_daten.read(m_ende - m_bestaetigt);
    if (rest.size() != m_ende - m_bestaetigt)
        return;
    const qint64 verschiebung = m_bestaetigt - kKopf;
    // The position goes first: a crash between the two steps sends the
    // waiting messages again rather than skipping any.
    const qint64 alt = m_bestaetigt;
    m_bestaetigt = kKopf;
    if (!StandSchreiben()) {
        m_bestaetigt = alt;
        return;
    }
    // The shorter queue replaces the file whole: a failure or a crash keeps
    // the old one, whose front is then sent again.
    if (!Zieldatei::Alles(m_daten.fileName(), QByteArray(kKennung, kKopf) + rest).isEmpty()) {
        m_bestaetigt = alt;
        StandSchreiben();
        return;
    }
    m_daten.close();
    if (!m_daten.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return;
    m_ende -= verschiebung;
    m_gelesen -= verschiebung;
    for (qint64& e : m_ausgegeben)
        e -= verschiebung;
    std::map<qint64, qint64> luecken;
    for (const auto& [von, bis] : m_luecken) {
        if (von >= alt)
            luecken[von - verschiebung] = bis - verschiebung;
    }
    m_luecken.swap(luecken);
}

} // namespace kovra
