#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels exported as delimited
# text: the export in-process for each date form, `kovralog-cli export` as a
# whole command, and pandas DataFrame.to_csv writing the same table (record
# number, day number, four value columns).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
cli=${CLI:-$build/cli/kovralog-cli}
bench=${BENCH_EXPORT:-$build/bench/bench_export}
make_bmd=${BENCH_BMD:-$build/bench/bench_bmd}
if [ -z "${CLI:-}" ]; then
  cmake --build "$build" --target kovralog-cli bench_export bench_bmd >/dev/null
fi
records=1000000
channels=4
runs=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big=$work/big.bmd

# pandas for the comparison; the Debian package when the default python lacks it.
python=python3
if ! "$python" -c 'import pandas' 2>/dev/null; then
  python=/usr/bin/python3
  if ! "$python" -c 'import pandas' 2>/dev/null; then
    echo "bench_export: installing python3-pandas" >&2
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas >&2 \
      || { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-pandas >&2; }
  fi
fi

best_ms() {
  local best=
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

"$make_bmd" write "$big" "$records" "$channels" 1 >/dev/null

echo "== export in-process ($records records x $channels channels), best of $runs"
"$bench" "$big" "$work/bench.csv" "$runs"

echo
echo "== whole commands, best of $runs"
cli_ms=$(best_ms "$cli" export "$big" "$work/cli.csv" --divider semicolon --decimal point --eol crlf --date number)
cli_mb=$(stat -c %s "$work/cli.csv" | awk '{ printf "%.1f", $1 / 1e6 }')
printf '%-48s %6d ms  (%s MB)\n' "kovralog-cli export --date number" "$cli_ms" "$cli_mb"
cli_text_ms=$(best_ms "$cli" export "$big" "$work/cli.csv" --divider semicolon --decimal point --eol crlf --date text)
printf '%-48s %6d ms\n' "kovralog-cli export --date text" "$cli_text_ms"

# The same table for pandas: the value block of the file (channel after
# channel), the day numbers of the cyclic recording, the record numbers.
cat >"$work/pandas_export.py" <<PY
import sys, time
import numpy, pandas
values = numpy.fromfile('$big', dtype='<f8', offset=4007, count=$records * $channels).reshape($channels, $records)
days = 45000.25 + numpy.arange($records) * 10 / 86400.0
frame = pandas.DataFrame({'Date': days, **{'Value %d' % (k + 1): values[k] for k in range($channels)}},
                         index=pandas.RangeIndex(1, $records + 1, name='nr'))
fmt = sys.argv[1] if len(sys.argv) > 1 else None
best = None
for _ in range($runs):
    start = time.perf_counter()
    frame.to_csv('$work/pandas.csv', sep=';', lineterminator='\r\n', float_format=fmt)
    best = min(best or 1e9, time.perf_counter() - start)
import os
print('%-48s %6d ms  (%.1f MB)' % ('pandas to_csv' + (' float_format=' + fmt if fmt else ''), best * 1000,
                                   os.path.getsize('$work/pandas.csv') / 1e6))
PY
"$python" "$work/pandas_export.py"
"$python" "$work/pandas_export.py" '%.6f'
