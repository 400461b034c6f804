#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels exported as delimited
# text, in-process on both sides: the export for each date form, and pandas
# DataFrame.to_csv writing the same table (record number, day number, four
# value columns) with its default float format. Best wall time of 3 each.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
bench=${BENCH_EXPORT:-$build/bench/bench_export}
make_bmd=${BENCH_BMD:-$build/bench/bench_bmd}
if [ -z "${BENCH_EXPORT:-}" ]; then
  cmake --build "$build" --target bench_export bench_bmd >/dev/null
fi
records=1000000
channels=4
runs=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big=$work/big.bmd

# pandas for the comparison, from scripts/setup. Its OpenBLAS tuning
# variables of this workplace slow numpy down, so they are dropped for it.
python=/usr/bin/python3
if ! "$python" -c 'import pandas' 2>/dev/null; then
  echo "bench_export: pandas is missing; scripts/setup installs it" >&2
  exit 1
fi

"$make_bmd" write "$big" "$records" "$channels" 1 >/dev/null

echo "== export in-process ($records records x $channels channels), best of $runs"
"$bench" "$big" "$work/bench.csv" "$runs"

echo
echo "== pandas in-process, best of $runs"
# The same table for pandas: the value block of the file (channel after
# channel), the day numbers of the cyclic recording, the record numbers.
cat >"$work/pandas_export.py" <<PY
import sys, time
import numpy, pandas
values = numpy.fromfile('$big', dtype='<f8', offset=4007, count=$records * $channels).reshape($channels, $records)
days = 45000.25 + numpy.arange($records) * 10 / 86400.0
frame = pandas.DataFrame({'Date': days, **{'Value %d' % (k + 1): values[k] for k in range($channels)}},
                         index=pandas.RangeIndex(1, $records + 1, name='nr'))
best = None
for _ in range($runs):
    start = time.perf_counter()
    frame.to_csv('$work/pandas.csv', sep=';', lineterminator='\r\n')
    best = min(best or 1e9, time.perf_counter() - start)
import os
print('%-48s %6d ms  (%.1f MB)' % ('pandas to_csv, default float format', best * 1000,
                                   os.path.getsize('$work/pandas.csv') / 1e6))
PY
env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$python" "$work/pandas_export.py"
