// qdxsim: serves a simulated instrument bus on a pseudo-terminal, so the
// program (or anything else that opens a serial port) can talk to it.

#include "sim/Busserver.h"
#include "sim/Demo.h"
#include "sim/Leitung.h"
#include "sim/Simulator.h"
#include "sim/Szenario.h"

#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace kovra;
using namespace kovra::sim;

namespace {

// Only the signal handler sets this flag. The main loop and SchreibeAlles read it. A volatile
// sig_atomic_t is the type a handler may portably write.
volatile std::sig_atomic_t g_ende = 0;

// Handler for SIGINT, SIGTERM and SIGHUP. It only raises the flag, so the loop ends after its
// current poll, read or write, and the cleanup at the end of main still runs.
void BeiSignal(int)
{
    g_ende = 1;
}

// Printed for --help, after an unknown option and when --pty is missing. The option list has to be
// kept in step by hand with the parser in main.
const char* const kHilfe = "usage: qdxsim [--scenario FILE] --pty [options]\n"
                           "\n"
                           "Serves a simulated QUORLINK instrument bus on a pseudo-terminal and prints\n"
                           "the terminal's path. Runs until SIGINT or SIGTERM.\n"
                           "\n"
                           "  --scenario FILE   scenario file (JSON); without it, or with \"demo\", the\n"
                           "                    built-in demo bus\n"
                           "  --pty             serve on a new pseudo-terminal (required)\n"
                           "  --link PATH       also make PATH a symbolic link to it (removed on exit)\n"
                           "  --baud N          pace the line like one of N baud (10 bits per byte): an\n"
                           "                    answer begins after the request's wire time\n"
                           "  --line MODE       how the line's receiving ends hand bytes on, both ways:\n"
                           "                    ganz (the default: whole writes; with --baud about\n"
                           "                    10 ms of line time at once), uart (16550 FIFO:\n"
                           "                    14 bytes, the rest after 4 quiet byte times), usb1,\n"
                           "                    usb16 (USB adapter: 62-byte packets, or what is there\n"
                           "                    when the 1 or 16 ms latency timer runs out), zufall\n"
                           "                    (random cuts and short gaps, seeded); any but ganz\n"
                           "                    paces the line at 38400 baud unless --baud says\n"
                           "                    otherwise\n"
                           "  --speed FACTOR    simulated seconds per real second (logger time lapse)\n"
                           "  --seed N          seed of the fault generator and of the line modes\n"
                           "  --drop P          probability that an answer is lost\n"
                           "  --garble P        probability that one byte of an answer is flipped\n"
                           "  --truncate P      probability that an answer is cut short\n"
                           "  --wrong P         probability that an answer carries another address\n"
                           "  --slow MS         every answer comes MS milliseconds late\n"
                           "  --vanish ADDR:N   the device at base address ADDR falls silent after N\n"
                           "                    requests to it (repeatable)\n"
                           "  --vanish-blocks ADDR:N\n"
                           "                    ... after N logger blocks (224, 260), i.e. in a read-out\n"
                           "  --lie F:WHAT      every answer to function F lies, with a valid checksum:\n"
                           "                    novalues (values left out), nan, header4096 (a header\n"
                           "                    announcing 4096 values, then silence), previous (the\n"
                           "                    previous answer's values again), alternate=N (every\n"
                           "                    second answer has r = N), r=N, b0=X\n"
                           "                    (repeatable)\n"
                           "  --echo            hand every received byte back at once, like an RS-485\n"
                           "                    adapter that hears its own transmission\n"
                           "  --babble          the line never goes quiet and carries no answer, like\n"
                           "                    another kind of device talking on the port\n"
                           "  --help            this text\n"
                           "  --version         the version\n";

// Reports a command-line error and exits with code 2. That is the same code main returns for an
// unknown option, and it differs from 1, which is used for failures at run time.
[[noreturn]] void Abbruch(const std::string& text)
{
    std::fprintf(stderr, "qdxsim: %s\n", text.c_str());
    std::exit(2);
}

// Accepts text only if all of it parses as a double in [min, max]. It rejects overflow (errno),
// text without digits, trailing characters and NaN, because the negated range test is true for
// NaN. Example: "12x" stops at 'x', so *ende is nonzero and it aborts with a message naming the
// range as "1..1e+07".
double Zahl(const char* name, const char* text, double min, double max)
{
    char* ende = nullptr;
    errno = 0;
    const double d = std::strtod(text, &ende);
    if (errno || ende == text || *ende || !(d >= min && d <= max)) {
        char bereich[64];
        std::snprintf(bereich, sizeof bereich, "%g..%g", min, max);
        Abbruch(std::string(name) + ": \"" + text + "\" is not a number in " + bereich);
    }
    return d;
}

// Splits at the first colon. ADDR must be 1..65535 and N 0..1e9. N goes to the block count when
// bloecke is set, otherwise to the request count, and the other count stays -1 (never). Example:
// "3:5" with bloecke gives adresse 3, nachBloecken 5, nachAnfragen -1.
Verschwinden LeseVerschwinden(const char* name, const char* text, bool bloecke)
{
    const char* doppelpunkt = std::strchr(text, ':');
    if (!doppelpunkt)
        Abbruch(std::string(name) + " expects ADDR:N");
    Verschwinden v;
    v.adresse = int(Zahl(name, std::string(text, doppelpunkt).c_str(), 1, 65535));
    const int n = int(Zahl(name, doppelpunkt + 1, 0, 1e9));
    (bloecke ? v.nachBloecken : v.nachAnfragen) = n;
    return v;
}

// Writes all n bytes, resuming after partial writes. EINTR and EAGAIN are retried, with a 1 ms
// pause after EAGAIN, unless a signal has asked to end. Any other error, or the end flag, returns
// false so the caller can stop.
bool SchreibeAlles(int fd, const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                if (g_ende)
                    return false;
                if (errno == EAGAIN)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            return false;
        }
        p += w;
        n -= std::size_t(w);
    }
    return true;
}

// The answers on the wire after the request's last byte: each at its own
// time (a slow device, a scan slot), never overlapping the one before.
std::vector<Abschnitt> Antwortabschnitte(const std::vector<Sendung>& sendungen, const Leitung& leitung,
                                         QByteArray& bytes)
{
    // The slot length comes from the line's pacing speed. An unpaced line (Baud 0) falls back to
    // kLeitungsbaud, so slot answers are still spread apart.
    const double schlitzMs = quorlink::rahmen::ScanSchlitzMs(leitung.Baud() > 0 ? leitung.Baud() : kLeitungsbaud);
    std::vector<Abschnitt> abschnitte;
    // Milliseconds after the request's last byte at which the previous answer has left the wire.
    double frei = 0.0;
    bytes.clear();
    for (const Sendung& s : sendungen) {
        // Example: delay 0, slot 2 and a 5 ms slot give a start of (2+1)*5 = 15 ms. If the answer
        // before it holds the wire until 20 ms, the start moves to 20 ms.
        double beginn = s.verzoegerungMs;
        if (s.schlitz >= 0)
            beginn += (s.schlitz + 1) * schlitzMs;
        beginn = std::max(beginn, frei);
        // The sections and the concatenated bytes follow the same order, so the sections cover
        // bytes back to back.
        abschnitte.push_back(Abschnitt{beginn, s.bytes.size()});
        frei = beginn + leitung.Drahtzeit(s.bytes.size());
        bytes += s.bytes;
    }
    return abschnitte;
}

// Converts fractional milliseconds to the steady clock's tick type. duration_cast truncates toward
// zero.
std::chrono::steady_clock::duration Dauer(double ms)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}

} // namespace

int main(int argc, char** argv)
{
    QString szenarioPfad;
    bool pty = false;
    std::string link;
    int baud = 0;
    std::optional<Leitungsart> leitungsart;
    // Negative means "not given", so the scenario's own setting stays. Zero is a valid explicit
    // value for the probabilities and for --slow.
    double speed = -1;
    long long seed = -1;
    double drop = -1, garble = -1, truncate = -1, wrong = -1;
    int slow = -1;
    std::vector<Verschwinden> verschwinden;
    std::vector<Luege> luegen;
    bool geschwaetz = false;
    bool echo = false;

    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Returns the argument after the option and advances i past it. If none is left, it
        // aborts.
        auto wert = [&]() -> const char* {
            if (i + 1 >= argc)
                Abbruch(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(kHilfe, stdout);
            return 0;
        } else if (a == "--version") {
            std::puts("qdxsim " KOVRA_VERSION_TEXT);
            return 0;
        } else if (a == "--scenario") {
            szenarioPfad = QString::fromLocal8Bit(wert());
        } else if (a == "--pty") {
            pty = true;
        } else if (a == "--link") {
            link = wert();
        } else if (a == "--baud") {
            baud = int(Zahl("--baud", wert(), 1, 10000000));
        } else if (a == "--line") {
            const char* name = wert();
            leitungsart = LeitungsartAusName(name);
            if (!leitungsart)
                Abbruch(std::string("--line: \"") + name + "\" is none of ganz, uart, usb1, usb16, zufall");
        } else if (a == "--speed") {
            speed = Zahl("--speed", wert(), 1e-6, 1e9);
        } else if (a == "--seed") {
            // The bound is 2^52. Every integer up to it is exact as a double, so the cast to long
            // long loses nothing.
            seed = (long long)Zahl("--seed", wert(), 0, 4503599627370496.0);
        } else if (a == "--drop") {
            drop = Zahl("--drop", wert(), 0, 1);
        } else if (a == "--garble") {
            garble = Zahl("--garble", wert(), 0, 1);
        } else if (a == "--truncate") {
            truncate = Zahl("--truncate", wert(), 0, 1);
        } else if (a == "--wrong") {
            wrong = Zahl("--wrong", wert(), 0, 1);
        } else if (a == "--slow") {
            slow = int(Zahl("--slow", wert(), 0, 600000));
        } else if (a == "--vanish") {
            verschwinden.push_back(LeseVerschwinden("--vanish", wert(), false));
        } else if (a == "--vanish-blocks") {
            verschwinden.push_back(LeseVerschwinden("--vanish-blocks", wert(), true));
        } else if (a == "--lie") {
            QString fehler;
            const auto luege = LeseLuege(QString::fromLocal8Bit(wert()), fehler);
            if (!luege)
                Abbruch("--lie: " + fehler.toStdString());
            luegen.push_back(*luege);
        } else if (a == "--babble") {
            geschwaetz = true;
        } else if (a == "--echo") {
            echo = true;
        } else {
            std::fprintf(stderr, "qdxsim: unknown option %s\n\n%s", a.c_str(), kHilfe);
            return 2;
        }
    }
    // A pseudo-terminal is the only serving mode, so without --pty there is nothing to run.
    if (!pty) {
        std::fprintf(stderr, "qdxsim: --pty is required (the only way to serve the bus)\n\n%s", kHilfe);
        return 2;
    }

    // The same "now" is used for reading the scenario and for the simulator, so the times derived
    // from it agree.
    const double jetzt = SzenarioJetzt();
    QString fehler;
    // An empty path or "demo" selects the built-in demo scenario.
    std::optional<Szenario> szenario = szenarioPfad.isEmpty() || szenarioPfad == "demo"
                                           ? LeseSzenario(DemoSzenario(), fehler, jetzt)
                                           : LeseSzenarioDatei(szenarioPfad, fehler, jetzt);
    if (!szenario) {
        std::fprintf(stderr, "qdxsim: %s\n", qPrintable(fehler));
        return 1;
    }
    // Probabilities and delay from the command line replace the scenario's values only when given.
    // Vanishings and lies are appended to the scenario's lists, and babble is on if either source
    // asks for it.
    Stoerungen& st = szenario->stoerungen;
    if (drop >= 0)
        st.verwerfen = drop;
    if (garble >= 0)
        st.verfaelschen = garble;
    if (truncate >= 0)
        st.kuerzen = truncate;
    if (wrong >= 0)
        st.fremdadresse = wrong;
    if (slow >= 0)
        st.langsamMs = slow;
    st.verschwinden.insert(st.verschwinden.end(), verschwinden.begin(), verschwinden.end());
    st.luegen.insert(st.luegen.end(), luegen.begin(), luegen.end());
    st.geschwaetz = st.geschwaetz || geschwaetz;

    Simulator sim(*szenario, jetzt);
    // Zahl accepts only positive speeds and the default is -1, so a positive value means --speed
    // was given.
    if (speed > 0)
        sim.SetzeZeitraffer(speed);
    // The seed comes from --seed, otherwise from the scenario. It drives both the server's fault
    // generator and the line's cuts.
    const uint64_t saat = seed >= 0 ? uint64_t(seed) : szenario->saat;
    Busserver server(sim, st, saat);
    // A line mode without a speed is a line of the bus's own speed: cuts
    // without line time in between would run together in the terminal.
    if (leitungsart && baud == 0 && *leitungsart != Leitungsart::Ganz)
        baud = kLeitungsbaud;
    // Without --line the line is Ganz. A baud of 0 leaves it unpaced.
    Leitung leitung(leitungsart.value_or(Leitungsart::Ganz), baud, saat);

    // grantpt and unlockpt must succeed before any client can open the slave side.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "qdxsim: no pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    const char* name = ptsname(master);
    if (!name) {
        std::fprintf(stderr, "qdxsim: no pseudo-terminal name: %s\n", std::strerror(errno));
        return 1;
    }
    // The name is copied because ptsname may return a static buffer that later calls overwrite.
    const std::string slave = name;
    termios t{};
    if (tcgetattr(master, &t) == 0) {
        // Raw mode passes bytes unchanged, with no line editing or echo. If the attributes cannot
        // be read, the terminal is left as it is.
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
    }
    // Holding the other side open keeps the terminal alive between clients;
    // without it the master reports a hang-up whenever none is connected.
    const int halter = ::open(slave.c_str(), O_RDWR | O_NOCTTY);

    // The flags stay zero, so there is no SA_RESTART: a signal interrupts a blocking poll with
    // EINTR and the loop sees g_ende at once. SIGPIPE is ignored so that writing to a closed peer
    // returns an error instead of ending the process.
    struct sigaction sa {};
    sa.sa_handler = BeiSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    bool linkAngelegt = false;
    if (!link.empty()) {
        // Only an existing symbolic link is replaced. Any other file at that path makes symlink
        // fail, and the program stops.
        struct stat alt {};
        if (lstat(link.c_str(), &alt) == 0 && S_ISLNK(alt.st_mode))
            ::unlink(link.c_str());
        if (symlink(slave.c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "qdxsim: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
        linkAngelegt = true;
    }

    // Only the slave path goes to stdout, flushed at once, so a parent process can read it as the
    // first line. The status line goes to stderr.
    std::printf("%s\n", slave.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "qdxsim: %zu device(s), line setting %d, serving on %s\n", sim.Geraete().size(), sim.Leitung(),
                 slave.c_str());

    // A frame that stops arriving for this long is noise, not a request.
    constexpr int kRuheMs = 100;
    // sendungen is reused for every request. A single read takes at most 64 KiB.
    std::vector<Sendung> sendungen;
    std::vector<char> puffer(1 << 16);
    int rc = 0;
    // Noise has its own generator, seeded with --seed or else 1, separate from the fault
    // generator.
    std::mt19937 rauschen(uint32_t(seed >= 0 ? seed : 1));
    // The time at which the previous request has fully crossed the simulated wire. A new request
    // cannot start earlier.
    auto anfrageFrei = std::chrono::steady_clock::now();
    while (!g_ende) {
        // While babbling, 40 random bytes go out on each pass and poll waits only 10 ms, so noise
        // keeps flowing whether or not input arrives.
        if (st.geschwaetz) {
            // Noise at about the line's rate, whatever else happens.
            char laerm[40];
            for (char& c : laerm)
                c = char(rauschen() & 0xFF);
            SchreibeAlles(master, laerm, sizeof laerm);
        }
        pollfd p{master, POLLIN, 0};
        // Timeout: 10 ms while babbling. kRuheMs while the server waits on a frame, so a frame
        // that stops arriving for that long reaches Ruhe. Otherwise 500 ms, so g_ende is checked
        // regularly.
        const int n = ::poll(&p, 1, st.geschwaetz ? 10 : server.Wartet() ? kRuheMs : 500);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            std::fprintf(stderr, "qdxsim: poll: %s\n", std::strerror(errno));
            rc = 1;
            break;
        }
        if (n == 0) {
            // A timeout means the line was quiet, and Ruhe lets the server act on that quiet.
            server.Ruhe();
            continue;
        }
        // Events without readable data, such as a hang-up, are waited out for 20 ms instead of
        // spinning.
        if (!(p.revents & POLLIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        const ssize_t gelesen = ::read(master, puffer.data(), puffer.size());
        // A failed or empty read, including EIO from the terminal, is skipped and the loop goes
        // on.
        if (gelesen <= 0) {
            if (gelesen < 0 && (errno == EINTR || errno == EAGAIN || errno == EIO))
                continue;
            continue;
        }
        // The echo goes out at once, before any line pacing. A failed echo write ends the loop.
        if (echo && !SchreibeAlles(master, puffer.data(), std::size_t(gelesen)))
            break;
        // The request crosses the wire from the moment it was written and
        // reaches the instrument's receiver in the pieces the line makes, each
        // once its last byte is in; the answers begin after its last byte.
        const auto beginn = std::max(std::chrono::steady_clock::now(), anfrageFrei);
        const QByteArrayView anfrage(puffer.data(), gelesen);
        // Zerlegen cuts the request as the line mode would. Each piece's time is the wire time up
        // to its last byte (bis), so the server gets a piece only once it would be fully received.
        std::vector<Stueck> teile = leitung.Zerlegen(anfrage.size());
        for (Stueck& teil : teile)
            teil.zeitMs = leitung.Drahtzeit(teil.bis);
        sendungen.clear();
        // Each piece is handed to the server at its time counted from beginn, and any answers are
        // collected in sendungen. Returning false stops the hand-over once ending is requested.
        Uebergeben(anfrage, teile, beginn, [&](QByteArrayView teil) {
            server.Empfange(teil, sendungen);
            return !g_ende;
        });
        // The next request may begin only after this one's full wire time.
        anfrageFrei = beginn + Dauer(leitung.Drahtzeit(anfrage.size()));
        // In babble mode nothing is answered, but requests still reach the server.
        if (st.geschwaetz || sendungen.empty())
            continue;
        QByteArray antwort;
        const std::vector<Abschnitt> abschnitte = Antwortabschnitte(sendungen, leitung, antwort);
        // The answers start after the request's last byte. They are cut by the line like the
        // request and written to the terminal at their times, and a failed write stops the
        // hand-over.
        Uebergeben(antwort, leitung.Zerlegen(abschnitte), anfrageFrei, [&](QByteArrayView teil) {
            return !g_ende && SchreibeAlles(master, teil.data(), std::size_t(teil.size()));
        });
    }

    // Removes only a link this run created, then closes the holding descriptor and the master.
    if (linkAngelegt)
        ::unlink(link.c_str());
    if (halter >= 0)
        ::close(halter);
    ::close(master);
    return rc;
}
