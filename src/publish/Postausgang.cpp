#include "publish/Postausgang.h"

#include "common/Zieldatei.h"

#include <QDir>
#include <QtEndian>

#include <unistd.h>

namespace kovra {
namespace {

constexpr char kKennung[] = "KOVRAMQ1";      // 8 bytes at the start of the queue file
constexpr char kStandKennung[] = "KOVRAPO1"; // 8 bytes at the start of the position file
constexpr qint64 kKopf = 8;
constexpr qint64 kEintragskopf = 4 + 1 + 2;  // length of the rest, flags, topic length
constexpr quint32 kMaxEintrag = 1024 * 1024; // no message is larger
// A confirmation reaches the disk at most this late; a crash in between
// sends those messages again.
constexpr qint64 kStandAbstandMs = 500;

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
    if (!m_daten.open(QIODevice::ReadWrite)) {
        meldung = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(m_daten.fileName()), m_daten.errorString());
        return false;
    }
    return Durchsehen(meldung);
}

// Finds the end of the last whole entry and the confirmed position.
bool Postausgang::Durchsehen(QString& meldung)
{
    const qint64 groesse = m_daten.size();
    if (groesse < kKopf || m_daten.read(kKopf) != QByteArray(kKennung, kKopf)) {
        if (groesse > 0)
            meldung = QStringLiteral("%1 was no message queue; it was started afresh")
                          .arg(QDir::toNativeSeparators(m_daten.fileName()));
        if (!m_daten.resize(0) || !m_daten.seek(0) || m_daten.write(kKennung, kKopf) != kKopf || !m_daten.flush()) {
            meldung = m_daten.errorString();
            return false;
        }
        m_ende = m_bestaetigt = m_gelesen = kKopf;
        m_wartend = 0;
        return StandSchreiben();
    }
    std::vector<qint64> grenzen{kKopf};
    qint64 stelle = kKopf, naechste = 0;
    while (stelle < groesse && LeseEintrag(stelle, naechste)) {
        stelle = naechste;
        grenzen.push_back(stelle);
    }
    if (stelle != groesse) {
        meldung = QStringLiteral("%1: %2 bytes at the end were no whole message and were dropped")
                      .arg(QDir::toNativeSeparators(m_daten.fileName()))
                      .arg(groesse - stelle);
        if (!m_daten.resize(stelle))
            return false;
    }
    m_ende = stelle;

    // The confirmed position: it must be one of the entry boundaries.
    qint64 bestaetigt = kKopf;
    bool korrigiert = false;
    QFile stand(m_ordner + QStringLiteral("/outbox.pos"));
    if (stand.open(QIODevice::ReadOnly)) {
        const QByteArray inhalt = stand.read(64);
        if (inhalt.size() == 16 && inhalt.startsWith(QByteArray(kStandKennung, 8)))
            bestaetigt = qFromLittleEndian<qint64>(inhalt.constData() + 8);
        else
            bestaetigt = -1;
        stand.close();
    }
    const auto treffer = std::lower_bound(grenzen.begin(), grenzen.end(), bestaetigt);
    if (treffer == grenzen.end() || *treffer != bestaetigt) {
        if (meldung.isEmpty())
            meldung = QStringLiteral("%1: the sent position was damaged; waiting messages are sent again")
                          .arg(QDir::toNativeSeparators(stand.fileName()));
        bestaetigt = kKopf;
        korrigiert = true;
    }
    m_bestaetigt = m_gelesen = bestaetigt;
    m_wartend = qint64(grenzen.end() - std::lower_bound(grenzen.begin(), grenzen.end(), bestaetigt)) - 1;
    m_ausgegeben.clear();
    // A corrected position goes to disk at once: left as it was, it could
    // fall on an entry boundary again once new messages are appended, and
    // those would be skipped.
    if (korrigiert && !StandSchreiben()) {
        meldung = QStringLiteral("%1: cannot be written").arg(QDir::toNativeSeparators(stand.fileName()));
        return false;
    }
    return true;
}

std::optional<Nachricht> Postausgang::LeseEintrag(qint64 stelle, qint64& naechste)
{
    const qint64 groesse = m_daten.size();
    if (groesse - stelle < kEintragskopf || !m_daten.seek(stelle))
        return std::nullopt;
    const QByteArray kopf = m_daten.read(kEintragskopf);
    if (kopf.size() != kEintragskopf)
        return std::nullopt;
    const auto laenge = qFromLittleEndian<quint32>(kopf.constData());
    const auto merkmale = quint8(kopf[4]);
    const auto themenlaenge = qFromLittleEndian<quint16>(kopf.constData() + 5);
    if (laenge > kMaxEintrag || laenge < 3u + themenlaenge || themenlaenge == 0 || merkmale > 1
        || stelle + 4 + qint64(laenge) > groesse)
        return std::nullopt;
    const QByteArray rest = m_daten.read(laenge - 3);
    if (rest.size() != qint64(laenge) - 3)
        return std::nullopt;
    Nachricht n;
    n.thema = rest.left(themenlaenge);
    n.inhalt = rest.mid(themenlaenge);
    n.behalten = merkmale & 1;
    naechste = stelle + 4 + laenge;
    return n;
}

Postausgang::Einreihung Postausgang::Einreihen(const std::vector<Nachricht>& nachrichten)
{
    QByteArray block;
    for (const Nachricht& n : nachrichten) {
        const qint64 laenge = 3 + n.thema.size() + n.inhalt.size();
        if (n.thema.isEmpty() || n.thema.size() > 0xFFFF || laenge > kMaxEintrag)
            return Einreihung::Schreibfehler;
        char kopf[kEintragskopf];
        qToLittleEndian<quint32>(quint32(laenge), kopf);
        kopf[4] = char(n.behalten ? 1 : 0);
        qToLittleEndian<quint16>(quint16(n.thema.size()), kopf + 5);
        block.append(kopf, kEintragskopf).append(n.thema).append(n.inhalt);
    }
    if (WartendBytes() + block.size() > m_grenze)
        return Einreihung::Voll;
    if (m_ende - m_bestaetigt == 0 && m_ende > kKopf && m_ausgegeben.empty())
        Verdichten();
    else if (m_ende + block.size() > 2 * m_grenze)
        Verdichten();
    if (!m_daten.seek(m_ende) || m_daten.write(block) != block.size() || !m_daten.flush()
        || ::fsync(m_daten.handle()) != 0) {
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
    if (m_gelesen >= m_ende)
        return std::nullopt;
    qint64 naechste = 0;
    std::optional<Nachricht> n = LeseEintrag(m_gelesen, naechste);
    if (!n) {
        // The file changed under us: nothing after this point is trusted.
        m_ende = m_gelesen;
        return std::nullopt;
    }
    m_gelesen = naechste;
    m_ausgegeben.push_back(naechste);
    return n;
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
    char inhalt[16];
    std::memcpy(inhalt, kStandKennung, 8);
    qToLittleEndian<qint64>(m_bestaetigt, inhalt + 8);
    m_seitStand.start();
    m_standOffen = !Zieldatei::Alles(m_ordner + QStringLiteral("/outbox.pos"), QByteArrayView(inhalt, 16)).isEmpty();
    return !m_standOffen;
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
    if (!m_daten.seek(kKopf) || m_daten.write(rest) != rest.size() || !m_daten.resize(kKopf + rest.size())
        || !m_daten.flush())
        return;
    ::fsync(m_daten.handle());
    m_ende -= verschiebung;
    m_gelesen -= verschiebung;
    for (qint64& e : m_ausgegeben)
        e -= verschiebung;
}

} // namespace kovra
