#pragma once

namespace kovra::cli {

// The exit status of every command, as the manual page lists them. The same
// kind of failure always gives the same status.
enum Ausgang : int {
    kErfolg = 0,
    // The command ran and failed: a port that cannot be opened, nothing read
    // or found, a file that cannot be read or written.
    kFehlgeschlagen = 1,
    // Wrong use: unknown command or option, missing argument, a value out of
    // range, no such port.
    kFalscheBenutzung = 2,
    // The command wrote its file, but it holds only part of what was asked:
    // a read-out cut short, a recording whose instrument was lost.
    kTeilweise = 3,
};

} // namespace kovra::cli
