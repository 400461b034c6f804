#!/usr/bin/env python3
"""The start of the desktop program on its demo bus: the time from starting
the process until its main window is on the screen and painted, as the
program itself reports that moment (KOVRA_STARTZEIT). Runs on a private X
server (Xvfb) with private settings and caches, so the first start is cold
(no font cache of its own yet) and every later one warm. Prints

    start cold: wall W ms, cpu C ms
    start warm: wall W ms, cpu C ms (median of RUNS)

wall from the moment the process is started to the program's report, cpu
the processor time (user + system) the program had used by then.

    bench_start.py [PROGRAM [RUNS]]     default build/src/kovralog, 5 runs
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MARKE = re.compile(r"^kovralog: main window shown, processor time ([\d.]+) ms$")


def x_server(work):
    """A private Xvfb; returns the process and its display name."""
    lesen, schreiben = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(schreiben), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(schreiben,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=work)
    os.close(schreiben)
    with os.fdopen(lesen) as f:
        nummer = f.readline().strip()
    if not nummer:
        sys.exit("bench_start: Xvfb did not start")
    return xvfb, ":" + nummer


def einmal(programm, env):
    """One start: (wall ms, cpu ms) up to the main window shown."""
    start = time.monotonic()
    prozess = subprocess.Popen([programm, "--demo"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    wand = cpu = None
    fehler = []
    for zeile in prozess.stderr:
        treffer = MARKE.match(zeile.rstrip("\n"))
        if treffer:
            wand = (time.monotonic() - start) * 1e3
            cpu = float(treffer.group(1))
            break
        fehler.append(zeile)
    try:
        prozess.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        prozess.kill()
        prozess.communicate()
        sys.exit("bench_start: the program did not end after showing its main window")
    if wand is None:
        sys.exit(f"bench_start: no main window (exit status {prozess.returncode}):\n" + "".join(fehler)[-2000:])
    return wand, cpu


def main():
    programm = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build/src/kovralog")
    laeufe = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    if not shutil.which("Xvfb"):
        sys.exit("bench_start: Xvfb is missing; scripts/setup installs it")
    with tempfile.TemporaryDirectory() as work:
        config = Path(work, "config", "KOVRA")
        config.mkdir(parents=True)
        # The settings a first start asks for: the language (the demo brings its port).
        (config / "KOVRA.ini").write_text("[International]\nLanguage=ENG\n")
        runtime = Path(work, "runtime")
        runtime.mkdir(mode=0o700)
        xvfb, display = x_server(work)
        try:
            env = dict(os.environ, DISPLAY=display, HOME=work, XDG_CONFIG_HOME=str(Path(work, "config")),
                       XDG_CACHE_HOME=str(Path(work, "cache")), XDG_DATA_HOME=str(Path(work, "data")),
                       XDG_RUNTIME_DIR=str(runtime), QT_QPA_PLATFORM="xcb", KOVRA_STARTZEIT="1")
            kalt = einmal(programm, env)
            warm = [einmal(programm, env) for _ in range(laeufe)]
        finally:
            xvfb.terminate()
            xvfb.wait()
    print(f"start cold: wall {kalt[0]:.0f} ms, cpu {kalt[1]:.0f} ms")
    print(f"start warm: wall {statistics.median(w for w, _ in warm):.0f} ms, "
          f"cpu {statistics.median(c for _, c in warm):.0f} ms (median of {laeufe})")


if __name__ == "__main__":
    main()
