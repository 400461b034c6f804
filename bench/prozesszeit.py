#!/usr/bin/env python3
"""Times whole processes: the CPU time (user + system) and the wall time of
each command, run in turn after one warm-up, as the operating system
accounts them for the finished child. Prints one line per command:

    NAME: cpu MEDIAN ms, wall MEDIAN ms (median of RUNS)

    prozesszeit.py RUNS NAME 'COMMAND' [NAME 'COMMAND' ...]

Commands are split as a shell splits words and run without a shell; their
output is thrown away. Running them in turn (A B A B ...) lets a pair share
whatever the machine's load does meanwhile.
"""

import os
import shlex
import statistics
import subprocess
import sys
import time


def einmal(argv):
    start = time.monotonic()
    prozess = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, nutzung = os.wait4(prozess.pid, 0)
    wand = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"prozesszeit: {shlex.join(argv)} exited with {code}")
    return (nutzung.ru_utime + nutzung.ru_stime) * 1e3, wand * 1e3


def main():
    if len(sys.argv) < 4 or len(sys.argv) % 2 != 0:
        sys.exit(__doc__)
    laeufe = int(sys.argv[1])
    befehle = [(sys.argv[i], shlex.split(sys.argv[i + 1])) for i in range(2, len(sys.argv), 2)]
    for _, argv in befehle:
        einmal(argv)
    messungen = {name: [] for name, _ in befehle}
    for _ in range(laeufe):
        for name, argv in befehle:
            messungen[name].append(einmal(argv))
    for name, _ in befehle:
        cpu, wand = (statistics.median(m[i] for m in messungen[name]) for i in range(2))
        print(f"{name}: cpu {cpu:.1f} ms, wall {wand:.1f} ms (median of {laeufe})")


if __name__ == "__main__":
    main()
