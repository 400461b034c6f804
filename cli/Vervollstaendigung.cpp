/*
 * Generates completion scripts for bash, zsh and fish from the command table (AlleBefehle) and the
 * option table (AlleOptionen), so each script offers exactly the commands and options those tables
 * define. WertFuer decides how an option's value completes, Kurz shortens descriptions to their
 * first clause, and Zitat quotes text for the target shell. Vervollstaendigungsskript picks the
 * generator by shell name.
 */
#include "Vervollstaendigung.h"

#include "Befehle.h"

#include <QCommandLineOption>
#include <QMap>

#include <algorithm>

namespace kovra::cli {
namespace {

// How an option's value completes: from a fixed list, as a file name (a
// port's device path too), or not at all (a number, a date, a URL).
enum class Wertart { Keiner, Liste, Datei };

// werte is filled only for Wertart::Liste.
struct Wertvorgabe {
    Wertart art = Wertart::Keiner;
    QStringList werte;
};

// The checks run in this order: an option without a value name is a flag (Keiner). Next comes a
// fixed list keyed by the option's first name, then the value names "file" and "port" (Datei).
// Anything else is Keiner.
Wertvorgabe WertFuer(const QCommandLineOption& option)
{
    static const QMap<QString, QStringList> kListen = {
        {QStringLiteral("divider"),
         {QStringLiteral("comma"), QStringLiteral("tab"), QStringLiteral("semicolon"), QStringLiteral("space")}},
        {QStringLiteral("decimal"), {QStringLiteral("comma"), QStringLiteral("point")}},
        {QStringLiteral("eol"),
         {QStringLiteral("none"), QStringLiteral("cr"), QStringLiteral("lf"), QStringLiteral("crlf")}},
        {QStringLiteral("date"), {QStringLiteral("text"), QStringLiteral("iso"), QStringLiteral("number")}},
        {QStringLiteral("encoding"), {QStringLiteral("windows"), QStringLiteral("utf8")}},
    };
    const QString name = option.names().constFirst();
    if (option.valueName().isEmpty())
        return {};
    if (const auto it = kListen.constFind(name); it != kListen.cend())
        return {Wertart::Liste, *it};
    if (option.valueName() == QLatin1String("file") || option.valueName() == QLatin1String("port"))
        return {Wertart::Datei, {}};
    return {Wertart::Keiner, {}};
}

// The first clause of a text, for the short descriptions zsh and fish show.
QString Kurz(const QString& text)
{
    // The earliest of the three separators wins; with none of them, the whole text is kept. "Write
    // a table. Columns: ..." gives "Write a table".
    qsizetype ende = text.size();
    for (const char* zeichen : {". ", ": ", "; "}) {
        const qsizetype i = text.indexOf(QLatin1String(zeichen));
        if (i >= 0)
            ende = std::min(ende, i);
    }
    QString satz = text.left(ende);
    // A final period has no space after it, so the loop does not catch it: "Show help." becomes
    // "Show help".
    if (satz.endsWith(QLatin1Char('.')))
        satz.chop(1);
    return satz;
}

// Single quotes for the shells: ' becomes '\'' (bash, zsh) or \' (fish).
QString Zitat(QString text, bool fish = false)
{
    // For example, it's becomes 'it'\''s' for bash and zsh, and 'it\'s' for fish.
    text.replace(QLatin1Char('\''), fish ? QStringLiteral("\\'") : QStringLiteral("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Keeps the order of AlleOptionen, filtered to the first names the command lists.
QList<QCommandLineOption> OptionenVon(const Befehl& b)
{
    QList<QCommandLineOption> optionen;
    for (const QCommandLineOption& o : AlleOptionen())
        if (b.optionen.contains(o.names().constFirst()))
            optionen << o;
    return optionen;
}

QString Bash()
{
    QStringList namen;
    QString jeBefehl, jeWert;
    // Builds one case branch per command that sets optionen to "--help" followed by that command's
    // long options.
    for (const Befehl& b : AlleBefehle()) {
        namen << b.name;
        QStringList optionen{QStringLiteral("--help")};
        for (const QCommandLineOption& o : OptionenVon(b))
            optionen << QStringLiteral("--") + o.names().constFirst();
        jeBefehl += QStringLiteral("    %1) optionen=%2 ;;\n").arg(b.name, Zitat(optionen.join(QLatin1Char(' '))));
    }
    // One branch per option that takes a value, matched on the previous word. The return makes the
    // value complete instead of options or files. Flags get no branch.
    for (const QCommandLineOption& o : AlleOptionen()) {
        const Wertvorgabe w = WertFuer(o);
        if (o.valueName().isEmpty())
            continue;
        QString tun;
        switch (w.art) {
        case Wertart::Liste:
            tun = QStringLiteral("COMPREPLY=($(compgen -W %1 -- \"$cur\"))").arg(Zitat(w.werte.join(QLatin1Char(' '))));
            break;
        case Wertart::Datei: tun = QStringLiteral("COMPREPLY=($(compgen -f -- \"$cur\"))"); break;
        case Wertart::Keiner: tun = QStringLiteral("COMPREPLY=()"); break;
        }
        jeWert += QStringLiteral("    --%1) %2; return ;;\n").arg(o.names().constFirst(), tun);
    }
    // The script runs in this order. First the value case for the previous word. Then it searches
    // the words before the cursor for the first command name; with none, it offers the commands
    // with --help and --version. Otherwise it offers the command's options for a word starting
    // with '-', and file names for any other word.
    return QStringLiteral("# bash completion for kovralog-cli, made by 'kovralog-cli completion bash'.\n"
                          "_kovralog_cli()\n"
                          "{\n"
                          "    local cur=\"${COMP_WORDS[COMP_CWORD]}\" prev=\"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                          "    local befehle=%1 befehl= optionen= w\n"
                          "    case \"$prev\" in\n"
                          "%2"
                          "    esac\n"
                          "    for w in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
                          "        case \" $befehle \" in *\" $w \"*) befehl=$w; break ;; esac\n"
                          "    done\n"
                          "    if [[ -z $befehl ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"$befehle --help --version\" -- \"$cur\"))\n"
                          "        return\n"
                          "    fi\n"
                          "    case \"$befehl\" in\n"
                          "%3"
                          "    esac\n"
                          "    if [[ $cur == -* ]]; then\n"
                          "        COMPREPLY=($(compgen -W \"$optionen\" -- \"$cur\"))\n"
                          "    else\n"
                          "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
                          "    fi\n"
                          "}\n"
                          "complete -o filenames -F _kovralog_cli kovralog-cli\n")
        .arg(Zitat(namen.join(QLatin1Char(' '))), jeWert, jeBefehl);
}

// zsh's _arguments entry of an option: --name[description]:value:action.
QString ZshOption(const QCommandLineOption& o)
{
    QString text = Kurz(o.description());
    // _arguments reads [ ] as the bounds of the description and : as a field separator, so those
    // characters are replaced in the text.
    text.replace(QLatin1Char('['), QLatin1Char('(')).replace(QLatin1Char(']'), QLatin1Char(')'));
    text.replace(QLatin1Char(':'), QLatin1Char(' '));
    QString eintrag = QStringLiteral("--") + o.names().constFirst() + QLatin1Char('[') + text + QLatin1Char(']');
    if (!o.valueName().isEmpty()) {
        const Wertvorgabe w = WertFuer(o);
        QString aktion;
        switch (w.art) {
        case Wertart::Liste: aktion = QLatin1Char('(') + w.werte.join(QLatin1Char(' ')) + QLatin1Char(')'); break;
        case Wertart::Datei: aktion = QStringLiteral("_files"); break;
        // A single space is given as the action, so no values are offered.
        case Wertart::Keiner: aktion = QStringLiteral(" "); break;
        }
        eintrag += QLatin1Char(':') + o.valueName() + QLatin1Char(':') + aktion;
    }
    return Zitat(eintrag);
}

QString Zsh()
{
    QString befehle, faelle;
    for (const Befehl& b : AlleBefehle()) {
        QString text = Kurz(b.zweck);
        text.replace(QLatin1Char(':'), QLatin1Char(' '));
        // Each entry is "name:description" for _describe, so a colon in the description would
        // split it.
        befehle += QStringLiteral("        %1\n").arg(Zitat(b.name + QLatin1Char(':') + text));
        QStringList eintraege;
        for (const QCommandLineOption& o : OptionenVon(b))
            eintraege << ZshOption(o);
        // Every command also takes --help and any number of file arguments.
        eintraege << Zitat(QStringLiteral("--help[Show this help and exit.]"))
                  << Zitat(QStringLiteral("*:file:_files"));
        faelle += QStringLiteral("        %1) _arguments \\\n            %2 ;;\n")
                      .arg(b.name, eintraege.join(QStringLiteral(" \\\n            ")));
    }
    // At the second word the command is completed. After that, words is shifted and CURRENT is
    // lowered, so _arguments sees the command as word 1 and its options after it.
    return QStringLiteral("#compdef kovralog-cli\n"
                          "# zsh completion for kovralog-cli, made by 'kovralog-cli completion zsh'.\n"
                          "_kovralog_cli()\n"
                          "{\n"
                          "    local -a befehle\n"
                          "    befehle=(\n"
                          "%1"
                          "    )\n"
                          "    if (( CURRENT == 2 )); then\n"
                          "        _describe command befehle\n"
                          "        return\n"
                          "    fi\n"
                          "    shift words\n"
                          "    (( CURRENT-- ))\n"
                          "    case $words[1] in\n"
                          "%2"
                          "    esac\n"
                          "}\n"
                          "_kovralog_cli \"$@\"\n")
        .arg(befehle, faelle);
}

QString Fish()
{
    QStringList namen;
    QString zeilen;
    for (const Befehl& b : AlleBefehle())
        namen << b.name;
    // "No command seen yet" is the condition for the command names and for -h/--help and
    // -v/--version.
    const QString keiner = QStringLiteral("not __fish_seen_subcommand_from ") + namen.join(QLatin1Char(' '));
    zeilen += QStringLiteral("complete -c kovralog-cli -n %1 -s h -l help -d 'Show this help and exit'\n"
                             "complete -c kovralog-cli -n %1 -s v -l version -d 'Show the version and exit'\n")
                  .arg(Zitat(keiner, true));
    for (const Befehl& b : AlleBefehle()) {
        // -f stops file names from being offered next to the command names.
        zeilen += QStringLiteral("complete -c kovralog-cli -f -n %1 -a %2 -d %3\n")
                      .arg(Zitat(keiner, true), b.name, Zitat(Kurz(b.zweck), true));
        const QString bedingung = Zitat(QStringLiteral("__fish_seen_subcommand_from ") + b.name, true);
        for (const QCommandLineOption& o : OptionenVon(b)) {
            QString zeile = QStringLiteral("complete -c kovralog-cli -n %1 -l %2")
                                .arg(bedingung, o.names().constFirst());
            // Flags get no switch. -x needs a value and offers no files; -r -F needs a value and
            // offers files.
            if (!o.valueName().isEmpty()) {
                const Wertvorgabe w = WertFuer(o);
                switch (w.art) {
                case Wertart::Liste:
                    zeile += QStringLiteral(" -x -a ") + Zitat(w.werte.join(QLatin1Char(' ')), true);
                    break;
                case Wertart::Datei: zeile += QStringLiteral(" -r -F"); break;
                case Wertart::Keiner: zeile += QStringLiteral(" -x"); break;
                }
            }
            zeilen += zeile + QStringLiteral(" -d ") + Zitat(Kurz(o.description()), true) + QLatin1Char('\n');
        }
    }
    return QStringLiteral("# fish completion for kovralog-cli, made by 'kovralog-cli completion fish'.\n") + zeilen;
}

} // namespace

// Shell names must match exactly; any other name gives nullopt.
std::optional<QString> Vervollstaendigungsskript(const QString& shell)
{
    if (shell == QLatin1String("bash"))
        return Bash();
    if (shell == QLatin1String("zsh"))
        return Zsh();
    if (shell == QLatin1String("fish"))
        return Fish();
    return std::nullopt;
}

} // namespace kovra::cli
