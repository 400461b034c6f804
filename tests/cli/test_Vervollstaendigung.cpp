// The shell completion kovralog-cli writes for itself: bash completes
// commands, each command's own options and the values of list options; zsh
// and fish read their scripts and fish completes from it.

#include "support/Testfall.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kovra;

namespace {

// Each test gets its own temporary folder, `ordner`, which is removed with the fixture; Skript
// writes the tool's scripts into it and Shell runs a shell on them.
class Vervollstaendigung : public test::Testfall {
protected:
    // The script for `shell`, written by the tool into a file.
    QString Skript(const QString& shell)
    {
        // Runs the built tool as `completion <shell>` and saves its standard output in a file
        // named after the shell; failures are only EXPECTs, so the test goes on with whatever was
        // written.
        QProcess cli;
        cli.start(QStringLiteral(KOVRA_CLI), {QStringLiteral("completion"), shell});
        EXPECT_TRUE(cli.waitForFinished(10000));
        EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().constData();
        const QString pfad = ordner.filePath(shell);
        QFile f(pfad);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(cli.readAllStandardOutput());
        return pfad;
    }

    // What a shell prints for `befehl`, and whether it ended well.
    static std::pair<QStringList, QString> Shell(const QString& programm, const QStringList& argumente)
    {
        QProcess p;
        // A fixed working directory keeps the completions from depending on the folder the test
        // runs in.
        p.setWorkingDirectory(QStringLiteral("/"));
        p.start(programm, argumente);
        // A timeout or a non-zero exit gives no lines and standard error marked " (failed)", which
        // the zsh check looks for.
        if (!p.waitForFinished(20000) || p.exitCode() != 0)
            return {{}, QString::fromLocal8Bit(p.readAllStandardError()) + QStringLiteral(" (failed)")};
        // Empty lines are dropped and the rest sorted, so the comparison ignores order and the
        // expected lists are written sorted.
        QStringList zeilen = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        zeilen.sort();
        return {zeilen, QString::fromLocal8Bit(p.readAllStandardError())};
    }

    QTemporaryDir ordner;
};

} // namespace

TEST_F(Vervollstaendigung, BashCompletesCommandsOptionsAndValues)
{
    const QString skript = Skript(QStringLiteral("bash"));
    struct Fall {
        QStringList woerter; // the last one is being completed
        QStringList erwartet;
    };
    // The cases cover a command prefix, a global option, each command's own options, a path value,
    // the values of list options and a numeric option that offers nothing.
    const Fall faelle[] = {
        {{"re"}, {"read", "record"}},
        {{"--v"}, {"--version"}},
        {{"read", "--st"}, {"--stop-recording"}},
        {{"read", "--port", "/dev/nul"}, {"/dev/null"}},
        {{"export", "a.bmd", "--d"}, {"--date", "--decimal", "--divider"}},
        {{"export", "a.bmd", "--divider", ""}, {"comma", "semicolon", "space", "tab"}},
        {{"export", "--encoding", "u"}, {"utf8"}},
        {{"record", "--address", "1"}, {}}, // a number: nothing to offer
        {{"scan", "--p"}, {"--port"}},
        {{"completion", "--"}, {"--help"}},
    };
    for (const Fall& f : faelle) {
        // Each word is single-quoted so that an empty word still becomes an element '' of
        // COMP_WORDS.
        QString woerter = QStringLiteral("kovralog-cli");
        for (const QString& w : f.woerter)
            woerter += QStringLiteral(" '") + w + QLatin1Char('\'');
        // The program name is element 0, so the index of the last word equals the count of words:
        // {"read", "--st"} gives COMP_WORDS=(kovralog-cli 'read' '--st') and COMP_CWORD=2. The
        // completion function is called directly and each COMPREPLY entry is printed on its own
        // line.
        const QString befehl = QStringLiteral("source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _kovralog_cli; "
                                              "for w in \"${COMPREPLY[@]}\"; do echo \"$w\"; done")
                                   .arg(skript, woerter)
                                   .arg(f.woerter.size());
        const auto [zeilen, fehler] = Shell(QStringLiteral("bash"), {QStringLiteral("-c"), befehl});
        EXPECT_EQ(zeilen, f.erwartet) << qPrintable(f.woerter.join(QLatin1Char(' '))) << ": " << qPrintable(fehler);
    }
}

TEST_F(Vervollstaendigung, ZshAndFishTakeTheirScripts)
{
    const QString zsh = QStandardPaths::findExecutable(QStringLiteral("zsh"));
    const QString fish = QStandardPaths::findExecutable(QStringLiteral("fish"));
    if (zsh.isEmpty() || fish.isEmpty())
        GTEST_SKIP() << "zsh or fish is not installed (scripts/setup installs both)";

    const auto [zshZeilen, zshFehler] = Shell(zsh, {QStringLiteral("-n"), Skript(QStringLiteral("zsh"))});
    EXPECT_FALSE(zshFehler.contains(QLatin1String("failed"))) << qPrintable(zshFehler);

    const QString skript = Skript(QStringLiteral("fish"));
    struct Fall {
        const char* zeile;
        QStringList erwartet; // completions, without their descriptions
    };
    const Fall faelle[] = {
        {"kovralog-cli pri", {"print-diagram", "print-table"}},
        {"kovralog-cli export a.bmd --eol ", {"cr", "crlf", "lf", "none"}},
        {"kovralog-cli info a.bmd --", {"--json"}},
    };
    for (const Fall& f : faelle) {
        const QString befehl = QStringLiteral("source '%1'; complete -C '%2'").arg(skript, QLatin1String(f.zeile));
        auto [zeilen, fehler] = Shell(fish, {QStringLiteral("--no-config"), QStringLiteral("-c"), befehl});
        for (QString& z : zeilen)
            z = z.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(zeilen, f.erwartet) << f.zeile << ": " << qPrintable(fehler);
    }
}
