#include "publish/Brokeradresse.h"
#include "publish/Brokerkonfiguration.h"
#include "publish/Geheimnisspeicher.h"
#include "publish/Nachricht.h"
#include "publish/Postausgang.h"
#include "publish/Veroeffentlichung.h"

#include "bus/quorlink/Codes.h"
#include "common/Datum.h"
#include "support/Testfall.h"
#include "text/Texte.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <set>

using namespace kovra;

namespace {

struct UrlFall {
    const char* url;
    bool gueltig;
    const char* host;
    int port;
    bool tls;
    const char* benutzer;
    const char* praefix;
    const char* station;
    const char* fehlerteil; // a part of the reason, for refused URLs
};

// clang-format off
const UrlFall kUrlFaelle[] = {
    {"mqtt://broker.lab/plant/st1",             true,  "broker.lab", 1883, false, "",    "plant",     "st1", ""},
    {"mqtts://ann@broker.lab:9000/a/b/st-2",    true,  "broker.lab", 9000, true,  "ann", "a/b",       "st-2", ""},
    {"mqtts://127.0.0.1/lab/bench",             true,  "127.0.0.1",  8883, true,  "",    "lab",       "bench", ""},
    {"mqtt://[::1]:1884/lab/bench/",            true,  "::1",        1884, false, "",    "lab",       "bench", ""},
    {"mqtt://ann:secret@broker/lab/st",         false, "", 0, false, "", "", "", "password"},
    {"http://broker/lab/st",                    false, "", 0, false, "", "", "", "mqtt://"},
    {"mqtt://broker/onlystation",               false, "", 0, false, "", "", "", "PREFIX/STATION"},
    {"mqtt://broker/lab/st+1",                  false, "", 0, false, "", "", "", "wildcard"},
    {"mqtt://broker/lab%23/st",                 false, "", 0, false, "", "", "", "wildcard"},
    {"mqtt://broker/lab/st%00x",                false, "", 0, false, "", "", "", "control"},
    {"mqtt://broker/lab/st%C2%80x",             false, "", 0, false, "", "", "", "control"},
    {"mqtt://broker/lab%C2%9F/st",              false, "", 0, false, "", "", "", "U+009f"},
    {"mqtt://broker/lab//st",                   false, "", 0, false, "", "", "", "empty topic level"},
    {"mqtt:///lab/st",                          false, "", 0, false, "", "", "", "host"},
};
// clang-format on

} // namespace

TEST(Brokeradresse, UrlsAreReadOrRefusedWithAReason)
{
    for (const UrlFall& f : kUrlFaelle) {
        SCOPED_TRACE(f.url);
        QString fehler;
        const std::optional<Brokerziel> z = LeseBrokerUrl(QString::fromLatin1(f.url), fehler);
        ASSERT_EQ(z.has_value(), f.gueltig) << fehler.toStdString();
        if (!f.gueltig) {
            EXPECT_TRUE(fehler.contains(QLatin1String(f.fehlerteil))) << fehler.toStdString();
            continue;
        }
        EXPECT_EQ(z->host, QLatin1String(f.host));
        EXPECT_EQ(z->port, f.port);
        EXPECT_EQ(z->tls, f.tls);
        EXPECT_EQ(z->benutzer, QLatin1String(f.benutzer));
        EXPECT_EQ(z->praefix, QLatin1String(f.praefix));
        EXPECT_EQ(z->station, QLatin1String(f.station));
    }
}

TEST(Brokeradresse, CaptionsBecomeOneSafeTopicLevel)
{
    EXPECT_EQ(AlsThemenebene(QStringLiteral(" rel. Feuchte/+#\x01 ")), QStringLiteral("rel._Feuchte____"));
    EXPECT_TRUE(ThemaFehler(AlsThemenebene(QStringLiteral("a/b+c#d")), false).isEmpty());
    // What MQTT and libmosquitto refuse in a topic; a caption byte 0x81 read
    // in the 8-bit code page becomes U+0081.
    const struct {
        const char* was;
        QString text;
        QString ebene;
    } faelle[] = {
        {"C1 control U+0081", QStringLiteral("pH") + QChar(0x81), QStringLiteral("pH_")},
        {"C1 control U+009F", QChar(0x9f) + QStringLiteral("x"), QStringLiteral("_x")},
        {"DEL", QStringLiteral("a") + QChar(0x7f), QStringLiteral("a_")},
        {"U+FFFE", QStringLiteral("a") + QChar(0xfffe), QStringLiteral("a_")},
        {"U+FFFF", QStringLiteral("a") + QChar(0xffff), QStringLiteral("a_")},
        {"U+FDD0", QStringLiteral("a") + QChar(0xfdd0), QStringLiteral("a_")},
        {"lone high surrogate", QStringLiteral("a") + QChar(0xd800) + QStringLiteral("b"), QStringLiteral("a_b")},
        {"lone low surrogate", QStringLiteral("a") + QChar(0xdc00), QStringLiteral("a_")},
        {"U+10FFFF", QStringLiteral("a") + QChar(0xdbff) + QChar(0xdfff), QStringLiteral("a_")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), QStringLiteral("a_b")},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        EXPECT_FALSE(ThemaFehler(f.text, false).isEmpty());
        EXPECT_EQ(AlsThemenebene(f.text), f.ebene);
        EXPECT_TRUE(ThemaFehler(AlsThemenebene(f.text), false).isEmpty());
    }
    // A valid pair outside the BMP and ordinary letters stay.
    const QString emoji = QStringLiteral("T\U0001F321\u00e4");
    EXPECT_TRUE(ThemaFehler(emoji, false).isEmpty());
    EXPECT_EQ(AlsThemenebene(emoji), emoji);
    EXPECT_FALSE(ThemaFehler(QStringLiteral("a/b"), false).isEmpty());
    EXPECT_TRUE(ThemaFehler(QStringLiteral("a/b"), true).isEmpty());
    EXPECT_FALSE(ThemaFehler(QString(201, QLatin1Char('x')), true).isEmpty());
}

class NachrichtTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        daten.Anlegen(2, 3);
        daten.DatenMessart = {QStringLiteral("Temp \"in\"/out"), QStringLiteral("rel. Feuchte")};
        daten.DatenEinheit = {QStringLiteral("°C"), QStringLiteral(" ")};
        daten.DezimalFormat = {QStringLiteral("0.0"), QStringLiteral("0.00")};
        for (int32_t i = 1; i <= 3; ++i) {
            daten.Daten_T(i) = 46082.5 + i / 86400.0; // 2026-03-01 12:00:0i
            daten.Daten_Y(1, i) = 20.1 + i;
            daten.Daten_Y(2, i) = 0.1 * i;
        }
        daten.Daten_Y(2, 2) = quorlink::kFehlerwertBasis + 1;
        ziel.praefix = QStringLiteral("plant/hall");
        ziel.station = QStringLiteral("st1");
    }
    Messdaten daten;
    Brokerziel ziel;
};

TEST_F(NachrichtTest, OneJsonMessagePerRecordAndChannelWithEveryField)
{
    Nachrichtenbau bau(ziel, {0x00312AB5, 7}, daten);
    std::vector<Nachricht> satz;
    bau.BaueDatensatz(2, true, satz);
    ASSERT_EQ(satz.size(), 2u);
    EXPECT_EQ(satz[0].thema, "plant/hall/st1/00312AB5/1-Temp_\"in\"_out");
    EXPECT_EQ(satz[1].thema, "plant/hall/st1/00312AB5/2-rel._Feuchte");
    EXPECT_TRUE(satz[0].behalten);

    QJsonParseError pe;
    const QJsonObject t = QJsonDocument::fromJson(satz[0].inhalt, &pe).object();
    ASSERT_EQ(pe.error, QJsonParseError::NoError) << satz[0].inhalt.toStdString();
    EXPECT_EQ(t.value(QLatin1String("value")).toDouble(), daten.Daten_Y(1, 2));
    EXPECT_EQ(t.value(QLatin1String("day")).toDouble(), daten.Daten_T(2));
    EXPECT_EQ(t.value(QLatin1String("decimals")).toInt(), 1);
    EXPECT_EQ(t.value(QLatin1String("unit")).toString(), QStringLiteral("°C"));
    EXPECT_EQ(t.value(QLatin1String("caption")).toString(), QStringLiteral("Temp \"in\"/out"));
    EXPECT_EQ(t.value(QLatin1String("id")).toString(), QStringLiteral("00312AB5"));
    EXPECT_EQ(t.value(QLatin1String("address")).toInt(), 7);
    EXPECT_EQ(t.value(QLatin1String("channel")).toInt(), 1);
    EXPECT_FALSE(t.value(QLatin1String("type")).toString().isEmpty());
    EXPECT_FALSE(t.contains(QLatin1String("error")));
    // The time carries the zone: read back it is the same instant as the
    // wall-clock time in this computer's zone.
    const QString zeit = t.value(QLatin1String("time")).toString();
    EXPECT_TRUE(zeit.startsWith(QLatin1String("2026-03-01T12:00:02"))) << zeit.toStdString();
    const QDateTime gelesen = QDateTime::fromString(zeit, Qt::ISODate);
    ASSERT_TRUE(gelesen.isValid()) << zeit.toStdString();
    EXPECT_EQ(gelesen.toMSecsSinceEpoch(),
              QDateTime(QDate(2026, 3, 1), QTime(12, 0, 2), Qt::LocalTime).toMSecsSinceEpoch());

    const QJsonObject f = QJsonDocument::fromJson(satz[1].inhalt).object();
    EXPECT_EQ(f.value(QLatin1String("value")).toDouble(), quorlink::kFehlerwertBasis + 1);
    EXPECT_FALSE(f.value(QLatin1String("error")).toString().isEmpty());
    EXPECT_EQ(f.value(QLatin1String("unit")).toString(), QString());
    EXPECT_EQ(f.value(QLatin1String("decimals")).toInt(), 2);
    // Both channels of a record share its key; records differ.
    EXPECT_EQ(t.value(QLatin1String("key")), f.value(QLatin1String("key")));
    std::vector<Nachricht> erster;
    bau.BaueDatensatz(1, false, erster);
    EXPECT_NE(QJsonDocument::fromJson(erster[0].inhalt).object().value(QLatin1String("key")),
              t.value(QLatin1String("key")));
    EXPECT_FALSE(erster[0].behalten);
}

TEST_F(NachrichtTest, TheInstrumentsDecimalsWinOverTheDisplayFormats)
{
    // The data set's formats say 1 and 2; the instrument says 3 and 0. A
    // live recording's data set has no formats computed at all.
    Nachrichtenbau bau(ziel, {0x00312AB5, 7, {3, 0}}, daten);
    std::vector<Nachricht> satz;
    bau.BaueDatensatz(1, false, satz);
    ASSERT_EQ(satz.size(), 2u);
    EXPECT_EQ(QJsonDocument::fromJson(satz[0].inhalt).object().value(QLatin1String("decimals")).toInt(-1), 3);
    EXPECT_EQ(QJsonDocument::fromJson(satz[1].inhalt).object().value(QLatin1String("decimals")).toInt(-1), 0);
}

TEST_F(NachrichtTest, TimesKeepMillisecondsAndNoDateGivesNull)
{
    EXPECT_EQ(IsoMitZone(46082.5 + 1.5 / 86400.0).left(23), QStringLiteral("2026-03-01T12:00:01.500"));
    EXPECT_EQ(IsoMitZone(1e300), QString());
    daten.Daten_T(1) = std::numeric_limits<double>::quiet_NaN();
    Nachrichtenbau bau(ziel, {}, daten);
    Nachricht n;
    bau.Baue(1, 1, false, n);
    QJsonParseError pe;
    const QJsonObject o = QJsonDocument::fromJson(n.inhalt, &pe).object();
    ASSERT_EQ(pe.error, QJsonParseError::NoError) << n.inhalt.toStdString();
    EXPECT_TRUE(o.value(QLatin1String("time")).isNull());
}

TEST_F(NachrichtTest, ALiveRecordCarriesTheOffsetItWasTakenAt)
{
    // 02:15:00 on 25 Oct 2026 comes twice in Central Europe: at +02:00 and at
    // +01:00. The recording knows which; the zone alone cannot tell.
    daten.Daten_T(1) = Datum::AusQDateTime(QDateTime(QDate(2026, 10, 25), QTime(2, 15), Qt::UTC));
    const struct {
        int versatz;
        const char* zeit;
    } faelle[] = {
        {7200, "2026-10-25T02:15:00+02:00"},
        {3600, "2026-10-25T02:15:00+01:00"},
        {-18000, "2026-10-25T02:15:00-05:00"},
        {19800, "2026-10-25T02:15:00+05:30"},
    };
    std::set<QString> schluessel;
    for (const auto& f : faelle) {
        Nachrichtenbau bau(ziel, {}, daten);
        bau.SetzeVersatz(f.versatz);
        std::vector<Nachricht> satz;
        bau.BaueDatensatz(1, true, satz);
        ASSERT_EQ(satz.size(), 2u);
        for (const Nachricht& n : satz) {
            const QJsonObject o = QJsonDocument::fromJson(n.inhalt).object();
            EXPECT_EQ(o.value(QLatin1String("time")).toString(), QLatin1String(f.zeit)) << f.versatz;
        }
        // The key tells the passes apart too: a consumer that drops copies
        // by key keeps both records of the repeated hour.
        schluessel.insert(QJsonDocument::fromJson(satz[0].inhalt).object().value(QLatin1String("key")).toString());
    }
    EXPECT_EQ(schluessel.size(), std::size(faelle));
}

// --- The on-disk queue -----------------------------------------------------------------

namespace {

std::vector<Nachricht> Nachrichten(int von, int bis)
{
    std::vector<Nachricht> n;
    for (int i = von; i <= bis; ++i)
        n.push_back({"t/" + QByteArray::number(i), "{\"n\":" + QByteArray::number(i) + "}", i % 2 == 0});
    return n;
}

// What an entry adds to its topic and payload: mark, length, flags, topic
// length, CRC-32.
constexpr qint64 kUeberEintrag = 4 + 4 + 1 + 2 + 4;

std::vector<int> AllesHolen(Postausgang& a)
{
    std::vector<int> nummern;
    while (std::optional<Nachricht> n = a.Naechste())
        nummern.push_back(n->thema.mid(2).toInt());
    return nummern;
}

} // namespace

TEST(Postausgang, SendsInOrderAndResumesAfterARestartFromTheConfirmedPoint)
{
    QTemporaryDir ordner;
    QString meldung;
    {
        Postausgang a(ordner.path());
        ASSERT_TRUE(a.Oeffnen(meldung)) << meldung.toStdString();
        ASSERT_EQ(a.Einreihen(Nachrichten(1, 10)), Postausgang::Einreihung::Eingereiht);
        std::vector<int> gesehen;
        for (int i = 0; i < 6; ++i)
            gesehen.push_back(a.Naechste()->thema.mid(2).toInt());
        EXPECT_EQ(gesehen, (std::vector<int>{1, 2, 3, 4, 5, 6}));
        a.Bestaetigt(4); // 5 and 6 went out, never confirmed
        EXPECT_EQ(a.Wartend(), 6);
    }
    Postausgang b(ordner.path());
    ASSERT_TRUE(b.Oeffnen(meldung));
    EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
    EXPECT_EQ(b.Wartend(), 6);
    std::vector<int> rest = AllesHolen(b);
    EXPECT_EQ(rest, (std::vector<int>{5, 6, 7, 8, 9, 10}));
    b.NochEinmal();
    const std::optional<Nachricht> wieder = b.Naechste();
    ASSERT_TRUE(wieder);
    EXPECT_EQ(wieder->thema, "t/5");
    EXPECT_FALSE(wieder->behalten);
    b.Bestaetigt(1);
    EXPECT_EQ(AllesHolen(b), (std::vector<int>{6, 7, 8, 9, 10}));
    b.Bestaetigt(5);
    EXPECT_EQ(b.Wartend(), 0);
    // Drained, the file starts over on the next batch.
    ASSERT_EQ(b.Einreihen(Nachrichten(11, 12)), Postausgang::Einreihung::Eingereiht);
    EXPECT_EQ(QFileInfo(b.Datei()).size(), 8 + 2 * (kUeberEintrag + 4 + 8));
    EXPECT_EQ(AllesHolen(b), (std::vector<int>{11, 12}));
}

TEST(Postausgang, AFullQueueRefusesTheWholeBatchAndTakesMoreOnceDrained)
{
    QTemporaryDir ordner;
    QString meldung;
    Postausgang a(ordner.path(), 220);
    ASSERT_TRUE(a.Oeffnen(meldung));
    ASSERT_EQ(a.Einreihen(Nachrichten(1, 8)), Postausgang::Einreihung::Eingereiht); // 8 x 25 bytes
    EXPECT_EQ(a.Einreihen(Nachrichten(9, 11)), Postausgang::Einreihung::Voll);
    EXPECT_EQ(a.Wartend(), 8);
    AllesHolen(a);
    a.Bestaetigt(8);
    EXPECT_EQ(a.Einreihen(Nachrichten(9, 11)), Postausgang::Einreihung::Eingereiht);
    EXPECT_EQ(AllesHolen(a), (std::vector<int>{9, 10, 11}));
}

TEST(Postausgang, DamagedFilesAreRepairedWithoutLosingWholeMessages)
{
    struct Fall {
        const char* was;
        std::function<void(const QString& ordner)> schaden;
        std::vector<int> danach;
    };
    const auto anhaengen = [](const QString& pfad, const QByteArray& bytes) {
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    };
    const std::vector<Fall> faelle = {
        {"torn last entry",
         [&](const QString& o) { anhaengen(o + "/outbox.kmq", QByteArray("KQ\xa5\x5a\x40\0\0\0\0\x03\0t/9", 14)); },
         {3, 4}},
        {"bytes of no entry at the end",
         [&](const QString& o) { anhaengen(o + "/outbox.kmq", QByteArray("\x40\0\0\0\0\x03\0t/9", 10)); },
         {3, 4}},
        {"length beyond the end",
         [&](const QString& o) { anhaengen(o + "/outbox.kmq", QByteArray("\xff\xff\xff\x7f\0\1\0x", 8)); },
         {3, 4}},
        {"position no boundary",
         [&](const QString& o) {
             QFile f(o + "/outbox.pos");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray("KOVRAPO1\x0b\0\0\0\0\0\0\0", 16));
         },
         {1, 2, 3, 4}},
        {"position file garbage",
         [&](const QString& o) {
             QFile f(o + "/outbox.pos");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("nonsense");
         },
         {1, 2, 3, 4}},
        {"queue file no queue",
         [&](const QString& o) {
             QFile f(o + "/outbox.kmq");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a queue at all");
         },
         {}},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        QTemporaryDir ordner;
        QString meldung;
        {
            Postausgang a(ordner.path());
            ASSERT_TRUE(a.Oeffnen(meldung));
            ASSERT_EQ(a.Einreihen(Nachrichten(1, 4)), Postausgang::Einreihung::Eingereiht);
            a.Naechste();
            a.Naechste();
            a.Bestaetigt(2);
        }
        fall.schaden(ordner.path());
        Postausgang b(ordner.path());
        ASSERT_TRUE(b.Oeffnen(meldung));
        EXPECT_FALSE(meldung.isEmpty());
        EXPECT_EQ(AllesHolen(b), fall.danach);
        // And it keeps working afterwards.
        ASSERT_EQ(b.Einreihen(Nachrichten(20, 20)), Postausgang::Einreihung::Eingereiht);
        EXPECT_EQ(AllesHolen(b), std::vector<int>{20});
    }
}

TEST(Postausgang, ACorrectedPositionDoesNotSkipMessagesQueuedLater)
{
    QTemporaryDir ordner;
    QString meldung;
    {
        Postausgang a(ordner.path());
        ASSERT_TRUE(a.Oeffnen(meldung));
    }
    // A position beyond the (empty) queue: exactly where the first entry of
    // 27 bytes queued next will end.
    {
        QFile f(ordner.path() + "/outbox.pos");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("KOVRAPO1\x23\0\0\0\0\0\0\0", 16));
    }
    {
        Postausgang b(ordner.path());
        ASSERT_TRUE(b.Oeffnen(meldung));
        EXPECT_FALSE(meldung.isEmpty());
        ASSERT_EQ(b.Einreihen(Nachrichten(20, 21)), Postausgang::Einreihung::Eingereiht);
    }
    Postausgang c(ordner.path());
    ASSERT_TRUE(c.Oeffnen(meldung));
    EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
    EXPECT_EQ(c.Wartend(), 2);
    EXPECT_EQ(AllesHolen(c), (std::vector<int>{20, 21}));
}

namespace {

void Kippen(const QString& pfad, qint64 stelle)
{
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(stelle));
    const char alt = f.read(1).at(0);
    ASSERT_TRUE(f.seek(stelle));
    f.write(QByteArray(1, char(alt ^ 0x10)));
}

// Entry i (1..9) of Nachrichten(1, 9) starts here: 8 bytes of file head,
// then entries of kUeberEintrag + 3 + 7 bytes.
qint64 Anfang(int i)
{
    return 8 + (i - 1) * (kUeberEintrag + 3 + 7);
}

} // namespace

TEST(Postausgang, AFlippedByteSetsThatEntryAsideAndTheRestGoesOut)
{
    struct Fall {
        const char* was;
        std::vector<qint64> stellen; // bytes flipped
        std::vector<int> danach;
        int beiseite;
    };
    const std::vector<Fall> faelle = {
        {"mark", {Anfang(3) + 1}, {1, 2, 4, 5}, 1},
        {"length", {Anfang(3) + 4}, {1, 2, 4, 5}, 1},
        {"flags", {Anfang(3) + 8}, {1, 2, 4, 5}, 1},
        {"topic length", {Anfang(3) + 9}, {1, 2, 4, 5}, 1},
        {"topic", {Anfang(3) + 12}, {1, 2, 4, 5}, 1},
        {"payload", {Anfang(3) + 16}, {1, 2, 4, 5}, 1},
        {"checksum", {Anfang(3) + 23}, {1, 2, 4, 5}, 1},
        {"two neighbours", {Anfang(3) + 16, Anfang(4) + 5}, {1, 2, 5}, 2},
        {"first", {Anfang(1) + 12}, {2, 3, 4, 5}, 1},
        {"last", {Anfang(5) + 16}, {1, 2, 3, 4}, 1},
    };
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.was);
        QTemporaryDir ordner;
        QString meldung;
        {
            Postausgang a(ordner.path());
            ASSERT_TRUE(a.Oeffnen(meldung));
            ASSERT_EQ(a.Einreihen(Nachrichten(1, 5)), Postausgang::Einreihung::Eingereiht);
        }
        for (const qint64 stelle : fall.stellen)
            Kippen(ordner.path() + "/outbox.kmq", stelle);
        Postausgang b(ordner.path());
        ASSERT_TRUE(b.Oeffnen(meldung));
        EXPECT_EQ(b.Beiseitegelegt(), fall.beiseite);
        EXPECT_TRUE(meldung.contains(QStringLiteral("not published: %1.").arg(fall.beiseite))) << meldung.toStdString();
        EXPECT_EQ(b.Wartend(), qint64(fall.danach.size()));
        EXPECT_EQ(AllesHolen(b), fall.danach);
        // The damaged bytes are kept aside, not lost.
        EXPECT_GE(QFileInfo(ordner.path() + "/outbox.damaged").size(), kUeberEintrag + 10);
        // Confirmed, nothing is said again on the next start.
        b.Bestaetigt(fall.danach.size());
        EXPECT_EQ(b.Wartend(), 0);
        Postausgang c(ordner.path());
        ASSERT_TRUE(c.Oeffnen(meldung));
        EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
        EXPECT_EQ(c.Wartend(), 0);
        ASSERT_EQ(c.Einreihen(Nachrichten(20, 21)), Postausgang::Einreihung::Eingereiht);
        EXPECT_EQ(AllesHolen(c), (std::vector<int>{20, 21}));
    }
}

TEST(Postausgang, DamageToWhatWasSentIsNoNewsAndSendsNothingAgain)
{
    for (const int i : {2, 3}) {
        SCOPED_TRACE(i == 3 ? "last entry" : "middle entry");
        QTemporaryDir ordner;
        QString meldung;
        {
            Postausgang a(ordner.path());
            ASSERT_TRUE(a.Oeffnen(meldung));
            ASSERT_EQ(a.Einreihen(Nachrichten(1, 3)), Postausgang::Einreihung::Eingereiht);
            EXPECT_EQ(AllesHolen(a), (std::vector<int>{1, 2, 3}));
            a.Bestaetigt(3);
        }
        Kippen(ordner.path() + "/outbox.kmq", Anfang(i) + 16);
        // Opened twice, as after two restarts: a last entry cut off the
        // first time must not turn into a position that sends all again.
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            Postausgang b(ordner.path());
            ASSERT_TRUE(b.Oeffnen(meldung));
            EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
            EXPECT_EQ(b.Beiseitegelegt(), 0);
            EXPECT_EQ(b.Wartend(), 0);
            EXPECT_EQ(AllesHolen(b), std::vector<int>{});
        }
    }
}

TEST(Postausgang, DamageWhileOpenIsSetAsideWhenItIsReached)
{
    QTemporaryDir ordner;
    QString meldung;
    Postausgang a(ordner.path());
    ASSERT_TRUE(a.Oeffnen(meldung));
    ASSERT_EQ(a.Einreihen(Nachrichten(1, 4)), Postausgang::Einreihung::Eingereiht);
    EXPECT_EQ(a.Naechste()->thema, "t/1");
    Kippen(a.Datei(), Anfang(2) + 16);
    EXPECT_EQ(AllesHolen(a), (std::vector<int>{3, 4}));
    EXPECT_EQ(a.Beiseitegelegt(), 1);
    EXPECT_EQ(a.Wartend(), 3);
    a.Bestaetigt(3);
    EXPECT_EQ(a.Wartend(), 0);
    EXPECT_EQ(a.WartendBytes(), 0);
}

TEST(Postausgang, AQueueOfTheEarlierFormatIsTakenOverAsFarAsItCanBeChecked)
{
    // KOVRAMQ1 entries: length of the rest, flags, topic length, topic, payload.
    const auto eintrag = [](const QByteArray& thema, const QByteArray& inhalt) {
        QByteArray e(7, '\0');
        qToLittleEndian<quint32>(quint32(3 + thema.size() + inhalt.size()), e.data());
        qToLittleEndian<quint16>(quint16(thema.size()), e.data() + 5);
        return e + thema + inhalt;
    };
    const QByteArray eintraege[] = {
        eintrag("t/1", "{\"n\":1}"),
        eintrag("t/\xff", "{\"n\":2}"), // no UTF-8
        eintrag("t/3", "{\"n\":3"),     // no JSON object
        eintrag("t/4", "{\"n\":4}"),
    };
    const struct {
        const char* was;
        qint64 stand; // the position file's confirmed position, -1: none
        std::vector<int> danach;
        int beiseite;
    } faelle[] = {
        {"nothing confirmed", -1, {1, 4}, 2},
        {"first confirmed", 8 + eintraege[0].size(), {4}, 2},
        {"three confirmed", 8 + eintraege[0].size() + eintraege[1].size() + eintraege[2].size(), {4}, 0},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.was);
        QTemporaryDir ordner;
        {
            QFile alt(ordner.path() + "/outbox.kmq");
            ASSERT_TRUE(alt.open(QIODevice::WriteOnly));
            alt.write("KOVRAMQ1");
            for (const QByteArray& e : eintraege)
                alt.write(e);
        }
        if (f.stand >= 0) {
            QFile stand(ordner.path() + "/outbox.pos");
            ASSERT_TRUE(stand.open(QIODevice::WriteOnly));
            char inhalt[16] = "KOVRAPO1";
            qToLittleEndian<qint64>(f.stand, inhalt + 8);
            stand.write(inhalt, 16);
        }
        QString meldung;
        {
            Postausgang a(ordner.path());
            ASSERT_TRUE(a.Oeffnen(meldung));
            EXPECT_TRUE(meldung.contains(QLatin1String("earlier version"))) << meldung.toStdString();
            EXPECT_EQ(a.Beiseitegelegt(), f.beiseite);
            EXPECT_EQ(AllesHolen(a), f.danach);
        }
        // Now in the current format: the same again, without a word.
        Postausgang b(ordner.path());
        ASSERT_TRUE(b.Oeffnen(meldung));
        EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
        EXPECT_EQ(AllesHolen(b), f.danach);
    }
}

namespace {

// A file size limit for this process while it lives: writes beyond it fail
// with EFBIG, as on a full disk with ENOSPC (SIGXFSZ ignored meanwhile).
class Dateigrenze {
public:
    explicit Dateigrenze(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_alt);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit neu = m_alt;
        neu.rlim_cur = bytes;
        m_ok = ::setrlimit(RLIMIT_FSIZE, &neu) == 0;
    }
    ~Dateigrenze()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_alt);
        std::signal(SIGXFSZ, m_signal);
    }
    bool Ok() const { return m_ok; }

private:
    rlimit m_alt{};
    void (*m_signal)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

TEST_F(NachrichtTest, AFullDiskIsCountedAndSaidOnceWithTheSystemsReason)
{
    QTemporaryDir ordner;
    Veroeffentlicher v(ziel, {}, {}, ordner.path());
    ASSERT_TRUE(v.Starten());
    qint64 wartend = 0;
    {
        Dateigrenze grenze(4096);
        ASSERT_TRUE(grenze.Ok());
        for (int i = 0; i < 120; ++i) {
            daten.Daten_T(1) = 46082.5 + i / 86400.0;
            v.DatensatzVeroeffentlichen({0x00312AB5, 1}, daten, 1);
        }
        wartend = v.Ausgang().Wartend();
    }
    // 120 records of 2 channels: what did not fit is counted, not lost silently.
    EXPECT_GT(wartend, 0);
    EXPECT_GT(v.NichtEingereiht(), 0u);
    EXPECT_EQ(uint64_t(wartend) + v.NichtEingereiht(), 240u);
    EXPECT_EQ(v.Schreibfehler(), QString::fromLocal8Bit(std::strerror(EFBIG)));
    ASSERT_EQ(d.dialoge.boxen.size(), 1) << "said once, not for every record";
    EXPECT_TRUE(d.dialoge.boxen[0].text.contains(v.Schreibfehler())) << d.dialoge.boxen[0].text.toStdString();
    // What was queued is whole: a second reader finds every entry sound.
    Postausgang b(ordner.path());
    QString meldung;
    ASSERT_TRUE(b.Oeffnen(meldung));
    EXPECT_TRUE(meldung.isEmpty()) << meldung.toStdString();
    EXPECT_EQ(b.Wartend(), wartend);
    // With room again, records are queued and the next failure is said again.
    v.DatensatzVeroeffentlichen({0x00312AB5, 1}, daten, 1);
    EXPECT_EQ(v.Ausgang().Wartend(), wartend + 2);
}

// --- Settings and the password ----------------------------------------------------------

class BrokereinstellungenTest : public test::Testfall {};

TEST_F(BrokereinstellungenTest, RoundTripWithoutAnyPasswordInTheFile)
{
    Einstellungen::Brokereinstellungen b;
    b.aktiv = true;
    b.host = QStringLiteral("broker.lab");
    b.port = 8883;
    b.tls = true;
    b.caDatei = QStringLiteral("/etc/ca.pem");
    b.benutzer = QStringLiteral("ann");
    b.praefix = QStringLiteral("plant/hall");
    b.station = QStringLiteral("st1");
    b.live = false;
    b.instrumente = QStringLiteral("00312AB5, 00F00001");
    Einstellungen::SchreibeBrokereinstellungen(b);
    const Einstellungen::Brokereinstellungen c = Einstellungen::LeseBrokereinstellungen();
    EXPECT_EQ(c.host, b.host);
    EXPECT_EQ(c.port, 8883);
    EXPECT_TRUE(c.tls && c.aktiv && c.auslesungen && !c.live);
    EXPECT_EQ(c.praefix, b.praefix);
    EXPECT_EQ(AuswahlAus(c).instrumente, (QSet<int32_t>{0x00312AB5, 0x00F00001}));
    EXPECT_TRUE(BrokereinstellungenFehler(c).isEmpty());

    // Without a session bus the password stays in memory only, and says so.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    EXPECT_FALSE(Geheimnisspeicher::SitzungsbusVorhanden());
    EXPECT_EQ(PasswortAblegen(ZielAus(c), "s3cret!"), LadeText(1674));
    EXPECT_EQ(PasswortFuer(ZielAus(c)), QByteArray("s3cret!"));
    QDirIterator alle(qEnvironmentVariable("XDG_CONFIG_HOME"), QDir::Files, QDirIterator::Subdirectories);
    while (alle.hasNext()) {
        QFile f(alle.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("s3cret!")) << f.fileName().toStdString();
    }
}

TEST_F(BrokereinstellungenTest, BadSettingsAreNamed)
{
    Einstellungen::Brokereinstellungen b;
    b.host = QStringLiteral("broker");
    b.station = QStringLiteral("st#1");
    EXPECT_TRUE(BrokereinstellungenFehler(b).contains(QLatin1String("wildcard")));
    b.station = QStringLiteral("st1");
    b.instrumente = QStringLiteral("12, zz");
    EXPECT_TRUE(BrokereinstellungenFehler(b).contains(QLatin1String("zz")));
    b.instrumente.clear();
    EXPECT_TRUE(BrokereinstellungenFehler(b).isEmpty());
}
