/*
 * Defines the command-line surface shared by all commands: the full option table, the table of
 * commands with their usage, purpose and allowed options, and the help texts built from both.
 * AlleOptionen is the single source of option definitions, and each command lists the long names
 * it accepts. BefehlsHilfe filters the table by those names, while Hilfe shows every command and
 * every option. PortOeffnen turns a port argument into a number kept in the program state and
 * opens it, using the same statuses as the other commands.
 */
#include "Befehle.h"

#include "Ausgang.h"

#include "bus/Portmeldungen.h"
#include "bus/Schnittstelle.h"
#include "state/Programmzustand.h"
#include "bus/quorlink/Ports.h"
#include "bus/quorlink/Quorlink.h"
#include "text/Texte.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace kovra::cli {
namespace {

// The value name makes the option take a value. Its only name is the long one, which is what
// names().constFirst() returns when BefehlsHilfe matches a command's list.
QCommandLineOption Wertoption(const char* name, const char* text, const char* wertname)
{
    return QCommandLineOption(QLatin1String(name), QLatin1String(text), QLatin1String(wertname));
}

// Without a value name the option is a plain flag that is present or not.
QCommandLineOption Schalter(const char* name, const char* text)
{
    return QCommandLineOption(QLatin1String(name), QLatin1String(text));
}

// Qt's help starts with a usage line that names the program by the path it
// was started with; ours names it as the user types it, so only Qt's list
// of options is kept.
QString Optionsliste(const QCommandLineParser& parser)
{
    const QString text = parser.helpText();
    // Everything before the first "Options:" is dropped. The usage line and purpose come from
    // Hilfe and BefehlsHilfe instead.
    return text.mid(text.indexOf(QLatin1String("Options:")));
}

} // namespace

// "h" is its first name. It is not in AlleOptionen, so both help builders add it themselves.
QCommandLineOption HilfeOption()
{
    return QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                              QStringLiteral("Show this help and exit."));
}

// Only the general help lists it; a command's help adds just the help option.
QCommandLineOption VersionOption()
{
    return QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                              QStringLiteral("Show the version and exit."));
}

// A new list is built on each call.
QList<QCommandLineOption> AlleOptionen()
{
    // The order here is the order of the options in the help. A name in a command's option list
    // that matches no entry here is silently left out of that command's help.
    return {
        Wertoption("port", "Port number (3, COM3) or device path.", "port"),
        Schalter("echo", "The adapter echoes what it sends (RS-485): skip the own request bytes."),
        Wertoption("forget", "Forget the number of a remembered port that is missing.", "port"),
        Wertoption("address", "Base address of the instrument (record: several, as 1,2,3).", "address"),
        Wertoption("interval", "record: seconds between two records, 1 to 3600.", "seconds"),
        Wertoption("count", "record: records per instrument, then stop.", "n"),
        Wertoption("duration", "record: how long to record: 90, 90s, 15m, 2h or 1d.", "time"),
        Wertoption("recording", "Recording to read (1 = the first; default the latest).", "recording"),
        Wertoption("out",
                   "read, record: measurement-data file to write (record: - streams CSV lines to standard "
                   "output); plot: .png, .svg or .pdf.",
                   "file"),
        Wertoption("comment-template", "Comment template to load.", "file"),
        Schalter("stop-recording", "Stop a recording logger so that it can be read."),
        Schalter("json", "Print one JSON object."),
        Wertoption("divider", "comma, tab, semicolon or space.", "divider"),
        Wertoption("decimal", "comma or point.", "decimal"),
        Wertoption("eol",
                   "none, cr, lf or crlf: the end of the head's lines and of the record lines; "
                   "the channel list (and the column header of a file with L-Ids) always ends its lines "
                   "with CR LF, as the format fixes it.",
                   "eol"),
        Wertoption("date",
                   "text (dates as the system writes them), iso (yyyy-MM-dd hh:mm:ss; "
                   "unix is the old name) or number (day numbers).",
                   "date"),
        Wertoption("encoding",
                   "windows (the system's 8-bit code page, as the format has it) or utf8 "
                   "(UTF-8 with a byte-order mark).",
                   "encoding"),
        Wertoption("pdf", "The PDF file to write.", "file"),
        Wertoption("from",
                   "First record's date and time; plot, print-diagram: start of the time axis (the value axes fit "
                   "what is shown).",
                   "date time"),
        Wertoption("to", "Last record's date and time; plot, print-diagram: end of the time axis.", "date time"),
        Schalter("landscape", "Landscape paper."),
        Schalter("portrait", "print-diagram: portrait paper."),
        Wertoption("margins", "Margins top,bottom,left,right in mm.", "T,B,L,R"),
        Schalter("no-info", "Without instrument information."),
        Schalter("no-remark", "Without the comment."),
        Schalter("no-date", "Without the print date."),
        Wertoption("channels",
                   "Channels to draw, 1,2,...; read: instrument channels to read, as 1-12,14 (default all; needed "
                   "when they are more than a data file holds).",
                   "list"),
        Wertoption("size",
                   "Width x height in pixels of a 96-dpi screen (default 1200x800), or with a unit: 8.5cmx6cm, "
                   "85x60mm, 3.3x2.4in.",
                   "WxH"),
        Wertoption("dpi", "Resolution of a PNG (default 96): more pixels, the same layout.", "dpi"),
        Wertoption("title", "plot: the diagram's title (default the files' names).", "text"),
        Wertoption("legend",
                   "plot: where the legends stand: best (where they cover no data), top-left, top, top-right, left, "
                   "right, bottom-left, bottom, bottom-right, outside or none.",
                   "place"),
        Schalter("symbols", "plot: a symbol at every sample, one shape per curve."),
        Wertoption("ymin", "plot: lower end of the value axis; a list as 0,,5 sets each value axis in turn.", "value"),
        Wertoption("ymax", "plot: upper end of the value axis; a list sets each value axis in turn.", "value"),
        Wertoption("line-width", "plot: width of the curves in pixels (default 1).", "px"),
        Wertoption("font-size", "plot: size of the texts in points (default the system's).", "pt"),
        Wertoption("stats",
                   "plot: also write the statistics of the curves shown (n, min, max, mean, standard deviation) "
                   "into a .csv or .json file.",
                   "file"),
        Wertoption("mqtt",
                   "The broker and the topic's first levels: mqtt[s]://[user@]host[:port]/PREFIX/STATION. "
                   "The password comes from KOVRALOG_MQTT_PASSWORD or --password-file, never from here.",
                   "URL"),
        Wertoption("password-file", "File whose first line is the broker password.", "file"),
        Wertoption("ca-file", "mqtts: the CA certificate(s) to check the broker by (default: the system's).", "file"),
        Wertoption("cert", "mqtts: client certificate.", "file"),
        Wertoption("key", "mqtts: the client certificate's key (not encrypted).", "file"),
        Wertoption("wait",
                   "publish: seconds to wait for a broker that is away, at the start too, before giving up "
                   "(default 60); record: seconds at the end for the broker to take what waits (default 10).",
                   "seconds"),
    };
}

// Each entry holds the name, the usage after the name, the purpose shown in the command's help,
// and the long names of its options.
const QList<Befehl>& AlleBefehle()
{
    // The print options that print-table and print-diagram share; each adds its own after them.
    static const QStringList druck = {QStringLiteral("pdf"),       QStringLiteral("landscape"),
                                      QStringLiteral("margins"),   QStringLiteral("no-info"),
                                      QStringLiteral("no-remark"), QStringLiteral("no-date")};
    // The static list is built once, on the first call, and never changed. Pointers that
    // BefehlNamens returns into it therefore stay valid for the whole run.
    static const QList<Befehl> befehle = {
        {QStringLiteral("ports"),
         QStringLiteral("[--forget N]"),
         QStringLiteral("Lists the ports with their device paths; remembered adapters that are not plugged in "
                        "are marked missing, and --forget removes one."),
         {QStringLiteral("forget")}},
        {QStringLiteral("scan"),
         QStringLiteral("--port N|PATH"),
         QStringLiteral("Searches a bus and prints one line per instrument: address, ID (hex), type name. "
                        "Exits with 1 when no instrument answers."),
         {QStringLiteral("port"), QStringLiteral("echo")}},
        {QStringLiteral("read"),
         QStringLiteral("--port N|PATH --address A --out FILE.bmd [options]"),
         QStringLiteral("Reads a logger into a measurement-data file."),
         {QStringLiteral("port"), QStringLiteral("echo"), QStringLiteral("address"), QStringLiteral("recording"),
          QStringLiteral("channels"), QStringLiteral("out"), QStringLiteral("comment-template"),
          QStringLiteral("stop-recording")}},
        {QStringLiteral("record"),
         QStringLiteral("--port N|PATH --address A[,B...] --interval S [--count N | --duration D] --out FILE.bmd|-"),
         QStringLiteral("Records the live values of instruments on the computer: a record every S seconds, each "
                        "with its own time, until N records, the duration D, Ctrl+C or SIGTERM; then writes one "
                        "measurement-data file per instrument (several addresses: the address is inserted into the "
                        "name, live.bmd -> live-2.bmd). The files are brought up to date at least once a minute "
                        "while recording, so a killed run loses at most that; a file that is there already is never "
                        "replaced (the run records into live.2.bmd, ...). --out - streams CSV lines (in the "
                        "export's defaults) to standard output as they come. --mqtt URL also publishes "
                        "each record as it comes, as publish does (queued on disk while the broker is away; at "
                        "the end --wait seconds, default 10, for it to take the rest). Exits with 3 when an "
                        "instrument was lost (what it recorded is written)."),
         {QStringLiteral("port"), QStringLiteral("echo"), QStringLiteral("address"), QStringLiteral("interval"),
          QStringLiteral("count"), QStringLiteral("duration"), QStringLiteral("out"), QStringLiteral("mqtt"),
          QStringLiteral("password-file"), QStringLiteral("ca-file"), QStringLiteral("cert"), QStringLiteral("key"),
          QStringLiteral("wait")}},
        {QStringLiteral("info"),
         QStringLiteral("FILE.bmd [--json]"),
         QStringLiteral("Shows what a measurement-data file holds."),
         {QStringLiteral("json")}},
        {QStringLiteral("export"),
         QStringLiteral("FILE.bmd OUT.csv|- [options]"),
         QStringLiteral("Writes delimited text as the export menu does; - writes to standard output. "
                        "Options left out take the defaults: semicolon, the regional decimal separator, crlf, "
                        "number, windows."),
         {QStringLiteral("divider"), QStringLiteral("decimal"), QStringLiteral("eol"), QStringLiteral("date"),
          QStringLiteral("encoding")}},
        {QStringLiteral("print-table"), QStringLiteral("FILE.bmd --pdf OUT.pdf [options]"),
         QStringLiteral("Prints the table report into a PDF. DATE as the program writes dates or yyyy-MM-dd; "
                        "options left out come from the stored print settings."),
         druck + QStringList{QStringLiteral("from"), QStringLiteral("to")}},
        {QStringLiteral("print-diagram"), QStringLiteral("FILE.bmd --pdf OUT.pdf [options]"),
         QStringLiteral("Prints the file's channels as one diagram report into a PDF; --from and --to limit "
                        "the time axis."),
         druck
             + QStringList{QStringLiteral("channels"), QStringLiteral("from"), QStringLiteral("to"),
                           QStringLiteral("portrait")}},
        {QStringLiteral("publish"),
         QStringLiteral("FILE.bmd --mqtt URL [options]"),
         QStringLiteral("Publishes every record of a measurement-data file to an MQTT broker: one JSON message per "
                        "record and channel on PREFIX/STATION/INSTRUMENT-ID/CHANNEL, QoS 1, the last record retained. "
                        "A lost connection is made again until the broker is back. --address puts the instrument's "
                        "bus address into the messages."),
         {QStringLiteral("mqtt"), QStringLiteral("password-file"), QStringLiteral("ca-file"), QStringLiteral("cert"),
          QStringLiteral("key"), QStringLiteral("wait"), QStringLiteral("address")}},
        {QStringLiteral("plot"),
         QStringLiteral("FILE.bmd [FILE.bmd ...] --out OUT.png|OUT.svg|OUT.pdf [options]"),
         QStringLiteral("Draws the files' channels in one diagram, grouped by unit: a PNG of the given size and "
                        "resolution, SVG and PDF as vectors of that size. --from and --to limit the time axis."),
         {QStringLiteral("out"), QStringLiteral("channels"), QStringLiteral("size"), QStringLiteral("dpi"),
          QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("title"), QStringLiteral("legend"),
          QStringLiteral("symbols"), QStringLiteral("ymin"), QStringLiteral("ymax"), QStringLiteral("line-width"),
          QStringLiteral("font-size"), QStringLiteral("stats")}},
        {QStringLiteral("completion"),
         QStringLiteral("bash|zsh|fish"),
         QStringLiteral("Prints the shell's completion script for kovralog-cli (the package installs all three). "
                        "By hand: source <(kovralog-cli completion bash)."),
         {}},
    };
    // Hilfe lists the commands in this order. The completion entry has no options, so its help
    // shows only -h.
    return befehle;
}

// Tells a path that exists but is no terminal device, such as a regular file, from one that does
// not exist at all. Both texts begin with the argument as given.
QString KeinPort(const QString& text)
{
    const QFileInfo info(text);
    if (info.exists() && !quorlink::IstTerminal(text))
        return text + QStringLiteral(": not a serial port (a terminal device is needed)");
    return text + QStringLiteral(": no such port");
}

// Returns 0 when the port is open, 2 when the text names no port, and 1 when a known port fails to
// open. Each failure is reported on stderr.
int PortOeffnen(const QString& text)
{
    // The number is stored in the program state before it is checked, so a failed lookup also
    // leaves a value of 0 or below there.
    Zustand().ComPort = quorlink::PortAusText(text);
    if (Zustand().ComPort <= 0) {
        std::fprintf(stderr, "%s\n", qPrintable(KeinPort(text)));
        return kFalscheBenutzung;
    }
    // A negative result is a failure code, which Oeffnungsfehler turns into the message for that
    // port.
    const int16_t geoeffnet = SchnittstelleOeffnen(Zustand().ComPort);
    if (geoeffnet < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(Oeffnungsfehler(Zustand().ComPort, geoeffnet)));
        return kFehlgeschlagen;
    }
    return kErfolg;
}

// A linear search with an exact, case-sensitive match; an unknown name gives nullptr.
const Befehl* BefehlNamens(const QString& name)
{
    for (const Befehl& b : AlleBefehle())
        if (b.name == name)
            return &b;
    return nullptr;
}

// The description fills %2, and the commands go one per line, each indented by two spaces.
QString Hilfe(const QString& beschreibung)
{
    QString befehle;
    for (const Befehl& b : AlleBefehle())
        befehle += QStringLiteral("  ") + (b.name + QLatin1Char(' ') + b.aufruf).trimmed() + QLatin1Char('\n');
    // The parser is used only to render the option list. It holds help, version and every option,
    // so the general help shows all of them.
    QCommandLineParser parser;
    parser.addOptions({HilfeOption(), VersionOption()});
    parser.addOptions(AlleOptionen());
    // %1 occurs twice and the multi-argument arg fills both with the program name. Placeholders
    // inside the substituted description are not replaced again.
    return QStringLiteral("Usage: %1 COMMAND [options]\n\n%2\n\nCommands:\n%3\n"
                          "'%1 COMMAND --help' shows a command's own help.\n\n")
               .arg(QLatin1String(kProgramm), beschreibung, befehle)
           + Optionsliste(parser);
}

// The usage line is the program name, then the command name and its usage, followed by its purpose
// and only the options it accepts.
QString BefehlsHilfe(const Befehl& befehl)
{
    QCommandLineParser parser;
    parser.addOption(HilfeOption());
    // An option is shown only when its first name is in the command's list. For example, read
    // shows --port, --echo, --address, --recording, --channels, --out, --comment-template and
    // --stop-recording.
    for (const QCommandLineOption& o : AlleOptionen())
        if (befehl.optionen.contains(o.names().constFirst()))
            parser.addOption(o);
    return QStringLiteral("Usage: %1 %2\n\n%3\n\n")
               .arg(QLatin1String(kProgramm), (befehl.name + QLatin1Char(' ') + befehl.aufruf).trimmed(), befehl.zweck)
           + Optionsliste(parser);
}

} // namespace kovra::cli
