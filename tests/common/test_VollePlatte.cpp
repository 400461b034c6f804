// The writers of the program on a disk that fills up: writes and flushes of
// files in the test's folder are refused by the preloaded shim
// (support/volleplatte.cpp) after N calls, for every N until the writer gets
// all it needs. Each refused run must report the system's reason and leave
// the old file byte for byte as it was.

#include "common/Initialisierungsdatei.h"
#include "common/Zieldatei.h"
#include "data/BmdDatei.h"
#include "publish/Postausgang.h"
#include "support/Dateibytes.h"
#include "support/Testfall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>

#include <functional>

using namespace kovra;

namespace {

constexpr const char* kVoll = "No space left on device";
constexpr long kMaxAufrufe = 200;

// The shim's controls; null when it is not preloaded.
using Stellen = void (*)(const char* ordner, long nach);
using Aufrufe = long (*)();

using test::DateiLesen;
using test::DateiSchreiben;

const QByteArray kAlt = QByteArray("the old file, which must stay whole\r\n").repeated(30);

class VollePlatteTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        m_stellen = reinterpret_cast<Stellen>(dlsym(RTLD_DEFAULT, "VollePlatteStellen"));
        m_aufrufe = reinterpret_cast<Aufrufe>(dlsym(RTLD_DEFAULT, "VollePlatteAufrufe"));
#ifdef KOVRA_VOLLEPLATTE
        ASSERT_TRUE(m_stellen && m_aufrufe) << "run through ctest, or with LD_PRELOAD=" KOVRA_VOLLEPLATTE;
#else
        GTEST_SKIP() << "the full-disk shim is not preloaded under the sanitizers";
#endif
        ASSERT_TRUE(m_ordner.isValid());
        m_pfad = QFileInfo(m_ordner.path()).canonicalFilePath();
    }
    void TearDown() override
    {
        if (m_stellen)
            m_stellen(nullptr, -1);
    }

    void Voll(long nach)
    {
        m_stellen(QFile::encodeName(m_pfad).constData(), nach);
    }
    void Frei()
    {
        m_stellen(nullptr, -1);
    }
    QStringList Inhalt() const
    {
        return QDir(m_pfad).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    Stellen m_stellen = nullptr;
    Aufrufe m_aufrufe = nullptr;
    QTemporaryDir m_ordner;
    QString m_pfad;
};

// One kind of file: writes it to the path, empty on success, else the
// reason or message it reports.
struct Schreiber {
    const char* name;
    std::function<QString(const QString& pfad)> schreiben;
};

Messdaten Reihe()
{
    Messdaten d;
    d.Anlegen(1, 300);
    d.DatenMessart = {QStringLiteral("1: Temperature")};
    for (int32_t i = 1; i <= 300; ++i) {
        d.Daten_T(i) = 45000 + (i - 1) / 1440.0;
        d.Daten_Y(1, i) = 20 + i % 7;
    }
    d.LoggerdatenStart = d.Daten_T(1);
    d.LoggerdatenStopp = d.Daten_T(300);
    return d;
}

const Schreiber kSchreiber[] = {
    {"Zieldatei::Alles", [](const QString& pfad) { return Zieldatei::Alles(pfad, QByteArray(100000, 'n')); }},
    {"view (Initialisierungsdatei)",
     [](const QString& pfad) {
         Initialisierungsdatei ini;
         for (int i = 0; i < 50; ++i)
             ini.Schreibe(QStringLiteral("Diagramm%1").arg(i), QStringLiteral("Titel"), QStringLiteral("Pump test"));
         QString fehler;
         return ini.Speichern(pfad, &fehler) ? QString() : fehler;
     }},
    {".bmd",
     [](const QString& pfad) {
         Geraetebeschreibung g;
         g.IDNummer = 0x00312AB5;
         g.kanaele.resize(1);
         return bmd::Schreiben(pfad, g, Reihe(), QStringLiteral("Garden shed")).beschreibung;
     }},
};

} // namespace

TEST_F(VollePlatteTest, EachRefusedWriteFailsWithTheReasonAndKeepsTheOldFile)
{
    for (const Schreiber& s : kSchreiber) {
        const QString datei = m_pfad + QStringLiteral("/ziel.dat");

        Voll(0);
        const QString neu = s.schreiben(datei);
        Frei();
        EXPECT_TRUE(neu.contains(QLatin1String(kVoll))) << s.name << ": " << neu.toStdString();
        EXPECT_TRUE(Inhalt().isEmpty()) << s.name << ": a new file is not left half made";

        ASSERT_NO_FATAL_FAILURE(DateiSchreiben(datei, kAlt));
        long nach = 0;
        for (; nach < kMaxAufrufe; ++nach) {
            Voll(nach);
            const QString fehler = s.schreiben(datei);
            Frei();
            if (fehler.isEmpty())
                break;
            EXPECT_TRUE(fehler.contains(QLatin1String(kVoll)))
                << s.name << " after " << nach << ": " << fehler.toStdString();
            EXPECT_EQ(DateiLesen(datei), kAlt) << s.name << " after " << nach;
            EXPECT_EQ(Inhalt(), QStringList{QStringLiteral("ziel.dat")}) << s.name << " after " << nach;
        }
        ASSERT_LT(nach, kMaxAufrufe) << s.name << " never succeeded";
        EXPECT_NE(DateiLesen(datei), kAlt) << s.name;
        // Every call is checked but the save file's own last flush, which
        // comes after ours and finds nothing left to write.
        Voll(-1);
        EXPECT_TRUE(s.schreiben(datei).isEmpty()) << s.name;
        EXPECT_EQ(nach, m_aufrufe() - 1) << s.name;
        Frei();
        EXPECT_GE(nach, 2) << s.name << ": at least a write and a flush were refused";
        EXPECT_TRUE(QFile::remove(datei));
    }
}

// The queue's position: written when messages are confirmed; a refused
// write keeps the old position, so the messages go out again.
TEST_F(VollePlatteTest, TheOutboxPositionStaysWholeWhenItsWriteIsRefused)
{
    const QString stand = m_pfad + QStringLiteral("/outbox.pos");
    long nach = 0;
    for (; nach < kMaxAufrufe; ++nach) {
        QFile::remove(stand);
        QFile::remove(m_pfad + QStringLiteral("/outbox.kmq"));
        Postausgang ausgang(m_pfad);
        QString meldung;
        ASSERT_TRUE(ausgang.Oeffnen(meldung)) << meldung.toStdString();
        ASSERT_EQ(ausgang.Einreihen({Nachricht{"a/1", "7.1", false}}), Postausgang::Einreihung::Eingereiht);
        ASSERT_TRUE(ausgang.Naechste());
        const QByteArray vorher = DateiLesen(stand);
        ASSERT_EQ(vorher.size(), 16);
        Voll(nach);
        ausgang.Bestaetigt(1);
        const long gesehen = m_aufrufe();
        Frei();
        const QByteArray danach = DateiLesen(stand);
        EXPECT_GT(gesehen, 0) << "the position was written";
        if (danach != vorher) {
            EXPECT_EQ(danach.size(), 16);
            EXPECT_EQ(nach, gesehen - 1) << "every call checked but the save file's own last flush";
            break;
        }
        EXPECT_EQ(Inhalt().size(), 2) << "no half-made file beside the queue after " << nach;
    }
    EXPECT_GE(nach, 2) << "at least a write and a flush were refused";
    EXPECT_LT(nach, kMaxAufrufe) << "never written";
}
