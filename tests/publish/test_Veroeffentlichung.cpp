#include "publish/Brokeradresse.h"
#include "publish/Brokerkonfiguration.h"
#include "publish/Geheimnisspeicher.h"
#include "publish/Nachricht.h"
#include "publish/Postausgang.h"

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
    }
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
    EXPECT_EQ(QFileInfo(b.Datei()).size(), 8 + 2 * (7 + 4 + 8));
    EXPECT_EQ(AllesHolen(b), (std::vector<int>{11, 12}));
}

TEST(Postausgang, AFullQueueRefusesTheWholeBatchAndTakesMoreOnceDrained)
{
    QTemporaryDir ordner;
    QString meldung;
    Postausgang a(ordner.path(), 180);
    ASSERT_TRUE(a.Oeffnen(meldung));
    ASSERT_EQ(a.Einreihen(Nachrichten(1, 8)), Postausgang::Einreihung::Eingereiht); // 8 x 17 bytes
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
    // 19 bytes queued next will end.
    {
        QFile f(ordner.path() + "/outbox.pos");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("KOVRAPO1\x1b\0\0\0\0\0\0\0", 16));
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
