/*
 * These tests run the built kovralog-cli as a child process and check its exit codes, standard
 * output, standard error and files. They cover info, export, print-table, print-diagram and plot,
 * along with the argument checks of read and record. Before each test, SetUp writes a small
 * three-record .bmd file. Aufruf starts the tool directly. Shell goes through `sh -c` when a test
 * needs a FIFO reader in the background or a file name made of raw bytes. Art reports a path's
 * file type, so the tests can check that devices and FIFOs are left as they were.
 */
#include "data/BmdDatei.h"
#include "settings/Einstellungen.h"
#include "support/Testfall.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kovra;

namespace {

// The outcome of one process: exit code, standard output and standard error, as raw bytes.
struct Lauf {
    int code = -1;
    QByteArray aus, fehler;
};

// Runs the tool with a 60 s limit. A crash gives code -1, so it never matches an expected status.
Lauf Aufruf(const QStringList& argumente)
{
    QProcess cli;
    cli.start(QStringLiteral(KOVRA_CLI), argumente);
    cli.waitForFinished(60000);
    return {cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1, cli.readAllStandardOutput(),
            cli.readAllStandardError()};
}

// Unlike Aufruf, this does not check the exit status, so a crashed shell reports whatever exit
// code Qt holds.
Lauf Shell(const QString& befehl)
{
    QProcess sh;
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), befehl});
    sh.waitForFinished(60000);
    return {sh.exitCode(), sh.readAllStandardOutput(), sh.readAllStandardError()};
}

// Returns the S_IFMT bits from stat, or 0 if the path cannot be stat'ed. The result is compared
// with S_IFIFO and S_IFCHR.
mode_t Art(const QString& pfad)
{
    struct stat info {};
    return ::stat(QFile::encodeName(pfad).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

class KommandozeileTest : public test::Testfall {
protected:
    void SetUp() override
    {
        test::Testfall::SetUp();
        // Builds the shared input for every test: one channel and three records one minute apart
        // (1/1440 day), holding 7.1, 7.2 and 7.3, with the comment "Tank 3".
        Geraetebeschreibung g;
        g.IDNummer = 0x00312AB5;
        g.kanaele.resize(1);
        Messdaten daten;
        daten.Anlegen(1, 3);
        for (int32_t i = 1; i <= 3; ++i) {
            // Record times are day numbers, so adding i / 1440.0 moves record i forward by i
            // minutes.
            daten.Daten_T(i) = 45000 + i / 1440.0;
            daten.Daten_Y(1, i) = 7 + i / 10.0;
        }
        daten.DatenZyklisch = true;
        daten.DatenZykluszeit = 60;
        // The logger start and stop are set to the first and last record times. The info test
        // reads them back as ISO times.
        daten.LoggerdatenStart = daten.Daten_T(1);
        daten.LoggerdatenStopp = daten.Daten_T(3);
        m_bmd = Pfad("ph.bmd");
        // A `nummer` of 0 means the file was written. Every test depends on this file existing.
        ASSERT_EQ(bmd::Schreiben(m_bmd, g, daten, QStringLiteral("Tank 3")).nummer, 0);
    }

    QString Pfad(const char* name) const { return m_ordner.filePath(QLatin1String(name)); }

    // `read` from a port that is not there: a wrong argument is named, not
    // the port, as arguments are checked before the port is tried.
    QStringList Lesen(const QString& adresse, const QStringList& weitere) const
    {
        return QStringList{QStringLiteral("read"),
                           QStringLiteral("--port"),
                           Pfad("no-port"),
                           QStringLiteral("--address"),
                           adresse,
                           QStringLiteral("--out"),
                           Pfad("x.bmd")}
               + weitere;
    }

    // Exports the fixture file to `ziel` and returns the bytes written. A failed export is only an
    // EXPECT, so the caller still gets an empty array and can carry on.
    QByteArray Export(const QString& ziel)
    {
        EXPECT_EQ(Aufruf({QStringLiteral("export"), m_bmd, ziel}).code, 0);
        QFile f(ziel);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_ordner;
    QString m_bmd;
};

} // namespace

TEST_F(KommandozeileTest, ExitCodesFollowTheManualPage)
{
    const struct {
        const char* name;
        QStringList argumente;
        int code;
        // When this is set, it names a substring that stderr must contain, showing that the
        // message points at the offending argument.
        const char* nennt = nullptr; // what the message names
    } faelle[] = {
        {"version", {QStringLiteral("--version")}, 0},
        {"no command", {}, 2},
        {"unknown command", {QStringLiteral("frobnicate")}, 2},
        {"unknown option", {QStringLiteral("info"), m_bmd, QStringLiteral("--frobnicate")}, 2},
        {"missing argument", {QStringLiteral("info")}, 2},
        {"bad option value",
         {QStringLiteral("export"), m_bmd, Pfad("x.csv"), QStringLiteral("--eol"), QStringLiteral("lfcr")},
         2},
        {"unknown encoding",
         {QStringLiteral("export"), m_bmd, QStringLiteral("-"), QStringLiteral("--encoding"), QStringLiteral("latin9")},
         2},
        {"read into a device",
         {QStringLiteral("read"), QStringLiteral("--port"), QStringLiteral("/dev/null"), QStringLiteral("--address"),
          QStringLiteral("1"), QStringLiteral("--out"), QStringLiteral("/dev/null")},
         2},
        {"address no number", Lesen(QStringLiteral("abc"), {}), 2, "--address"},
        {"address a fraction", Lesen(QStringLiteral("1.5"), {}), 2, "--address"},
        {"address beyond the scan", Lesen(QStringLiteral("300"), {}), 2, "--address"},
        {"address negative", Lesen(QStringLiteral("-1"), {}), 2, "--address"},
        {"address empty", Lesen(QString(), {}), 2, "--address"},
        {"recording 0", Lesen(QStringLiteral("1"), {QStringLiteral("--recording"), QStringLiteral("0")}), 2,
         "--recording"},
        {"recording no number", Lesen(QStringLiteral("1"), {QStringLiteral("--recording"), QStringLiteral("x")}), 2,
         "--recording"},
        {"record address beyond the scan",
         {QStringLiteral("record"), QStringLiteral("--port"), Pfad("no-port"), QStringLiteral("--address"),
          QStringLiteral("1,128"), QStringLiteral("--interval"), QStringLiteral("1"), QStringLiteral("--out"),
          Pfad("x.bmd")},
         2,
         "--address"},
        {"read into standard output", Lesen(QStringLiteral("1"), {}).replaceInStrings(Pfad("x.bmd"), "-"), 2,
         "--out -"},
        {"print into standard output",
         {QStringLiteral("print-table"), m_bmd, QStringLiteral("--pdf"), QStringLiteral("-")},
         2,
         "--pdf -"},
        {"plot into standard output", {QStringLiteral("plot"), m_bmd, QStringLiteral("--out"), QStringLiteral("-")}, 2},
        {"info from standard input", {QStringLiteral("info"), QStringLiteral("-")}, 2, "name it"},
        {"export from standard input", {QStringLiteral("export"), QStringLiteral("-"), Pfad("x.csv")}, 2, "name it"},
        {"unreadable input: info", {QStringLiteral("info"), Pfad("missing.bmd")}, 1},
        {"unreadable input: export", {QStringLiteral("export"), Pfad("missing.bmd"), Pfad("x.csv")}, 1},
        {"unwritable output", {QStringLiteral("export"), m_bmd, Pfad("no/such/folder.csv")}, 1},
        {"readable input", {QStringLiteral("info"), m_bmd}, 0},
    };
    // Every case runs, even after a failure, because only EXPECTs are used in this loop.
    for (const auto& f : faelle) {
        const Lauf r = Aufruf(f.argumente);
        EXPECT_EQ(r.code, f.code) << f.name;
        // Any non-zero status must come with a reason on stderr.
        if (f.code != 0) {
            EXPECT_FALSE(r.fehler.isEmpty()) << f.name << ": a failure says why";
        }
        if (f.nennt) {
            EXPECT_TRUE(r.fehler.contains(f.nennt)) << f.name << ": " << r.fehler.constData();
        }
    }
}

TEST_F(KommandozeileTest, InfoAsJsonCarriesIsoTimesAndTheTypeName)
{
    const Lauf r = Aufruf({QStringLiteral("info"), m_bmd, QStringLiteral("--json")});
    ASSERT_EQ(r.code, 0);
    // `r.aus` is stdout, parsed as a single JSON object.
    const QJsonObject o = QJsonDocument::fromJson(r.aus).object();
    EXPECT_EQ(o.value(QStringLiteral("start_iso")).toString(), QStringLiteral("2023-03-15T00:01:00"));
    EXPECT_EQ(o.value(QStringLiteral("stop_iso")).toString(), QStringLiteral("2023-03-15T00:03:00"));
    // The day number is still present next to the ISO string, and it equals the first record's
    // time.
    EXPECT_DOUBLE_EQ(o.value(QStringLiteral("start")).toDouble(), 45000 + 1 / 1440.0) << "beside the day numbers";
    EXPECT_FALSE(o.value(QStringLiteral("type_name")).toString().isEmpty());
}

TEST_F(KommandozeileTest, HelpNamesTheProgramAndTheCommand)
{
    const Lauf r = Aufruf({QStringLiteral("export"), QStringLiteral("--help")});
    EXPECT_EQ(r.code, 0);
    // Help for one command starts with that command's usage line and lists only its own options.
    EXPECT_TRUE(r.aus.startsWith("Usage: kovralog-cli export FILE.bmd")) << r.aus.left(80).constData();
    EXPECT_TRUE(r.aus.contains("--divider"));
    EXPECT_FALSE(r.aus.contains("--pdf")) << "another command's option";
}

TEST_F(KommandozeileTest, ExportToStandardOutputAndAFifoWritesTheSameAsToAFile)
{
    const QByteArray datei = Export(Pfad("ph.csv"));
    ASSERT_TRUE(datei.contains("Tank 3"));

    // Export to "-" must give exactly the bytes of the file export, with nothing on stderr.
    const Lauf aus = Aufruf({QStringLiteral("export"), m_bmd, QStringLiteral("-")});
    EXPECT_EQ(aus.code, 0);
    EXPECT_EQ(aus.aus, datei);
    EXPECT_TRUE(aus.fehler.isEmpty()) << "the data only, on standard output";

    ASSERT_EQ(::mkfifo(QFile::encodeName(Pfad("rohr")).constData(), 0600), 0);
    // `cat` reads the FIFO in the background while the tool writes into it; without a reader,
    // opening the FIFO for writing would block. `s=$?` keeps the tool's status, and `wait` lets
    // `cat` finish before the shell exits.
    const Lauf rohr = Shell(QStringLiteral("cat '%1' > '%2' & '%3' export '%4' '%1'; s=$?; wait; exit $s")
                                .arg(Pfad("rohr"), Pfad("gelesen.csv"), QStringLiteral(KOVRA_CLI), m_bmd));
    EXPECT_EQ(rohr.code, 0) << rohr.fehler.constData();
    // The tool must write through the FIFO, not replace it with a regular file.
    EXPECT_EQ(Art(Pfad("rohr")), mode_t(S_IFIFO)) << "the FIFO is still a FIFO";
    QFile gelesen(Pfad("gelesen.csv"));
    ASSERT_TRUE(gelesen.open(QIODevice::ReadOnly));
    EXPECT_EQ(gelesen.readAll(), datei);
}

// A .bmd under a folder in another script exports in both encodings, to a
// file and to standard output alike: UTF-8 writes the path in the head as it
// is; the code page (Windows-1252 in an English run) writes '?' for what it
// cannot hold and names it once on stderr.
TEST_F(KommandozeileTest, ExportOfAFileUnderAFolderInAnyScript)
{
    struct Fall {
        const char* ordner;
        const char* kodierung;
        // The expected bytes of the folder name in the "data from" line.
        QByteArray geschrieben; // the folder as the head's "data from" line holds it
        QByteArray ersetzt;     // characters named on stderr; empty: no note
    };
    // clang-format off
    const Fall faelle[] = {
        {"Měření", "utf8",    "M\xC4\x9B\xC5\x99" "en\xC3\xAD", {}},
        {"Měření", "windows", "M??en\xED",                      "\xC4\x9B\xC5\x99"},
        {"測定",   "utf8",    "\xE6\xB8\xAC\xE5\xAE\x9A",       {}},
        {"測定",   "windows", "??",                             "\xE6\xB8\xAC\xE5\xAE\x9A"},
    };
    // clang-format on
    for (const Fall& f : faelle) {
        const QString fall = QString::fromUtf8(f.ordner) + QLatin1Char(' ') + QLatin1String(f.kodierung);
        // Each folder name occurs twice in the cases, once per encoding.
        const QString ordner = m_ordner.filePath(QString::fromUtf8(f.ordner));
        ASSERT_TRUE(QDir().mkpath(ordner));
        const QString bmd = QDir(ordner).filePath(QStringLiteral("ph.bmd"));
        // QFile::copy does not overwrite, so the copy left by the folder's first case is removed
        // first.
        QFile::remove(bmd);
        ASSERT_TRUE(QFile::copy(m_bmd, bmd));
        const QString csv = QDir(ordner).filePath(QStringLiteral("ph.csv"));
        const QString kodierung = QLatin1String(f.kodierung);

        const Lauf datei = Aufruf({QStringLiteral("export"), bmd, csv, QStringLiteral("--encoding"), kodierung});
        EXPECT_EQ(datei.code, 0) << qPrintable(fall) << ": " << datei.fehler.constData();
        QFile gelesen(csv);
        ASSERT_TRUE(gelesen.open(QIODevice::ReadOnly)) << qPrintable(fall);
        const QByteArray text = gelesen.readAll();
        // The head line quotes the whole source path, with the folder written in the chosen
        // encoding.
        const QByteArray zeile = "\"data from " + QFile::encodeName(m_ordner.path()) + '/' + f.geschrieben
                                 + "/ph.bmd\"";
        EXPECT_TRUE(text.contains(zeile)) << qPrintable(fall) << "\n" << text.left(200).constData();
        EXPECT_TRUE(text.contains("Tank 3")) << qPrintable(fall) << ": the rest is written";

        const Lauf aus = Aufruf(
            {QStringLiteral("export"), bmd, QStringLiteral("-"), QStringLiteral("--encoding"), kodierung});
        EXPECT_EQ(aus.code, 0) << qPrintable(fall);
        // Standard output must carry the same bytes as the file.
        EXPECT_EQ(aus.aus, text) << qPrintable(fall) << ": standard output gets the file's bytes";

        // The note rules apply to both the file run and the standard-output run.
        for (const Lauf* lauf : {&datei, &aus}) {
            if (f.ersetzt.isEmpty()) {
                EXPECT_TRUE(lauf->fehler.isEmpty()) << qPrintable(fall) << ": " << lauf->fehler.constData();
                continue;
            }
            // A single newline means exactly one note, however many characters were replaced.
            EXPECT_EQ(lauf->fehler.count('\n'), 1) << qPrintable(fall) << ": one note\n" << lauf->fehler.constData();
            EXPECT_TRUE(lauf->fehler.contains("Windows-1252")) << lauf->fehler.constData();
            // The replaced characters follow ": " and end the note's line.
            EXPECT_TRUE(lauf->fehler.contains(": " + f.ersetzt + "\n")) << lauf->fehler.constData();
            EXPECT_TRUE(lauf->fehler.contains(QFile::encodeName(bmd))) << lauf->fehler.constData();
        }
    }
}

TEST_F(KommandozeileTest, AFullDeviceIsReportedAndStaysADevice)
{
    if (Art(QStringLiteral("/dev/full")) != S_IFCHR)
        GTEST_SKIP() << "no /dev/full";
    // Every write to /dev/full fails with ENOSPC, so the export must fail with status 1 and the
    // system's message.
    const Lauf r = Aufruf({QStringLiteral("export"), m_bmd, QStringLiteral("/dev/full")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.fehler.contains("No space left on device")) << r.fehler.constData();
    // The failure must leave the device as a character device, not a regular file.
    EXPECT_EQ(Art(QStringLiteral("/dev/full")), mode_t(S_IFCHR));
}

TEST_F(KommandozeileTest, NoProgressWhenStandardErrorIsNoTerminal)
{
    // The table report shows a progress window; in a pipe it stays silent.
    const Lauf r = Aufruf({QStringLiteral("print-table"), m_bmd, QStringLiteral("--pdf"), Pfad("ph.pdf")});
    EXPECT_EQ(r.code, 0);
    // QProcess gives the child pipes, not a terminal, so stderr must stay completely empty.
    EXPECT_EQ(r.fehler, QByteArray());
    EXPECT_TRUE(QFile::exists(Pfad("ph.pdf")));
}

TEST_F(KommandozeileTest, DrawingCommandsKeepTheirExitStatusAndMessages)
{
    // They run in the drawing program, whose status and stderr are the command's own.
    const struct {
        const char* name;
        QStringList argumente;
        int code;
        const char* meldung;
    } faelle[] = {
        {"unreadable input",
         {QStringLiteral("print-table"), Pfad("missing.bmd"), QStringLiteral("--pdf"), Pfad("x.pdf")},
         1,
         "missing.bmd"},
        {"missing --pdf", {QStringLiteral("print-diagram"), m_bmd}, 2, "needs one .bmd file and --pdf"},
        {"bad channel",
         {QStringLiteral("plot"), m_bmd, QStringLiteral("--out"), Pfad("x.png"), QStringLiteral("--channels"),
          QStringLiteral("9")},
         2,
         "9"},
        {"unknown option", {QStringLiteral("plot"), m_bmd, QStringLiteral("--frobnicate")}, 2, "frobnicate"},
    };
    // A drawing command that fails must write nothing to stdout.
    for (const auto& f : faelle) {
        const Lauf r = Aufruf(f.argumente);
        EXPECT_EQ(r.code, f.code) << f.name;
        EXPECT_TRUE(r.fehler.contains(f.meldung)) << f.name << ": " << r.fehler.constData();
        EXPECT_TRUE(r.aus.isEmpty()) << f.name;
    }
}

TEST_F(KommandozeileTest, WithoutTheDrawingProgramOnlyTheDrawingCommandsFail)
{
    // A copy of the tool alone in a folder: no drawing program beside it.
    const QString allein = Pfad("kovralog-cli");
    // The copy sits alone in the temporary folder, so the tool cannot find the drawing program
    // beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KOVRA_CLI), allein));
    QProcess cli;
    cli.start(allein, {QStringLiteral("print-table"), m_bmd, QStringLiteral("--pdf"), Pfad("ph.pdf")});
    ASSERT_TRUE(cli.waitForFinished(60000));
    // Status 1 with the drawing program named, and no PDF left behind.
    EXPECT_EQ(cli.exitCode(), 1);
    EXPECT_TRUE(cli.readAllStandardError().contains("kovralog-cli-draw"));
    EXPECT_FALSE(QFile::exists(Pfad("ph.pdf")));

    // The same QProcess object is started again after the first run has finished.
    cli.start(allein, {QStringLiteral("info"), m_bmd});
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << "the other commands need no drawing program";
    EXPECT_TRUE(cli.readAllStandardOutput().contains("Tank 3"));
}

// File names are bytes: a file whose name is not UTF-8 is read by every
// command that reads (the drawing ones too), and a name of that kind to be
// written is refused (2) instead of writing another name.
TEST_F(KommandozeileTest, ANameThatIsNotUtf8IsReadAndNeverWrittenUnderAnotherName)
{
    const QByteArray ordner = QFile::encodeName(m_ordner.path());
    // A file name containing a byte that is not valid UTF-8. POSIX `open` takes the name bytes as
    // they are.
    const QByteArray roh = ordner + "/caf\xE9.bmd";
    {
        QFile quelle(m_bmd);
        ASSERT_TRUE(quelle.open(QIODevice::ReadOnly));
        const QByteArray bytes = quelle.readAll();
        const int fd = ::open(roh.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
        ::close(fd);
    }
    // The tool runs inside the folder, so the file names are given without a path.
    const QString cli = QStringLiteral("cd '%1' && '%2' ").arg(m_ordner.path(), QStringLiteral(KOVRA_CLI));
    // The shell's printf turns the octal escape into the raw byte, so the argument reaches the
    // tool as bytes.
    const QString name = QStringLiteral("\"$(printf 'caf\\351.bmd')\"");

    const Lauf info = Shell(cli + QStringLiteral("info ") + name);
    EXPECT_EQ(info.code, 0) << info.fehler.constData();
    EXPECT_TRUE(info.aus.contains("Tank 3")) << info.aus.constData();
    const Lauf export_ = Shell(cli + QStringLiteral("export ") + name + QStringLiteral(" - --encoding utf8"));
    EXPECT_EQ(export_.code, 0) << export_.fehler.constData();
    EXPECT_TRUE(export_.aus.contains("caf\xEF\xBF\xBD.bmd")) << "the name as given, its odd byte shown as U+FFFD";
    const Lauf plot = Shell(cli + QStringLiteral("plot ") + name + QStringLiteral(" --out bild.svg"));
    EXPECT_EQ(plot.code, 0) << plot.fehler.constData();
    EXPECT_TRUE(QFile::exists(m_ordner.filePath(QStringLiteral("bild.svg"))));

    const QString neu = QStringLiteral("\"$(printf 'neu\\351.x')\"");
    // Four commands that would write under a new non-UTF-8 name, plus an export onto the existing
    // one. Each must stop with status 2 before it writes.
    const QString schreibend[] = {
        QStringLiteral("export ph.bmd ") + neu,     QStringLiteral("print-table ph.bmd --pdf ") + neu,
        QStringLiteral("plot ph.bmd --out ") + neu, QStringLiteral("read --port 1 --address 1 --out ") + neu,
        QStringLiteral("export ph.bmd ") + name,
    };
    for (const QString& befehl : schreibend) {
        const Lauf r = Shell(cli + befehl);
        EXPECT_EQ(r.code, 2) << qPrintable(befehl) << ": " << r.fehler.constData();
        EXPECT_TRUE(r.fehler.contains("not UTF-8")) << qPrintable(befehl) << ": " << r.fehler.constData();
    }
    // Listed as bytes: Qt leaves out names it cannot decode.
    std::vector<std::string> namen;
    // The folder is listed with readdir because QDir would leave out the undecodable name.
    if (DIR* liste = ::opendir(ordner.constData())) {
        while (const dirent* e = ::readdir(liste)) {
            if (e->d_name[0] != '.')
                namen.emplace_back(e->d_name);
        }
        ::closedir(liste);
    }
    std::sort(namen.begin(), namen.end());
    // Only the plot's output and the two input files may exist afterwards.
    EXPECT_EQ(namen, (std::vector<std::string>{"bild.svg", "caf\xE9.bmd", "ph.bmd"}))
        << "nothing written under another name";
}

// The desktop program's stored export choices stay its own: the command
// line exports with its documented defaults whatever is stored.
TEST_F(KommandozeileTest, StoredExportChoicesOfTheDesktopDoNotChangeTheCommandLine)
{
    // The export before any stored settings, kept as the baseline.
    const Lauf vorher = Aufruf({QStringLiteral("export"), m_bmd, QStringLiteral("-")});
    ASSERT_EQ(vorher.code, 0) << vorher.fehler.constData();
    Einstellungen::Exporteinstellungen gespeichert;
    // Stores a tab separator and `utf8` set to -1; the output below must still use semicolons and
    // no byte-order mark.
    gespeichert.spaltentrenner = 1; // tab
    gespeichert.utf8 = -1;
    Einstellungen::SchreibeExporteinstellungen(gespeichert);
    // Sichern persists the stored settings, and the read-back below confirms they really were
    // stored.
    Einstellungen::Sichern();
    ASSERT_EQ(Einstellungen::LeseExporteinstellungen(), gespeichert);

    const Lauf nachher = Aufruf({QStringLiteral("export"), m_bmd, QStringLiteral("-")});
    ASSERT_EQ(nachher.code, 0) << nachher.fehler.constData();
    // The command line's output must be byte for byte the same as before the settings were stored.
    EXPECT_EQ(nachher.aus, vorher.aus);
    EXPECT_TRUE(nachher.aus.contains("\"nr\";")) << "semicolons, the default";
    EXPECT_FALSE(nachher.aus.startsWith("\xEF\xBB\xBF")) << "no byte-order mark: the 8-bit code page";
}
