#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels: `kovralog-cli info`
# (a full read with the 6-decimal rounding and the number formats) next to
# numpy reading and rounding the same value block, both as whole processes
# whose start-up (`--version`, `import numpy`) is taken off; saving against
# reading; the peak memory of a read compared with the 32 MB of raw values.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
cli=${CLI:-$build/cli/kovralog-cli}
bench=${BENCH_BMD:-$build/bench/bench_bmd}
if [ -z "${CLI:-}" ]; then
  cmake --build "$build" --target kovralog-cli bench_bmd >/dev/null
fi
records=1000000
channels=4
runs=5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
big=$work/big.bmd
small=$work/small.bmd

# numpy for the comparison, from scripts/setup. Its OpenBLAS tuning variables
# of this workplace slow a current numpy down, so they are dropped for it.
python=/usr/bin/python3
if ! "$python" -c 'import numpy' 2>/dev/null; then
  echo "bench_bmd: numpy is missing; scripts/setup installs it" >&2
  exit 1
fi
numpy_env="env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE $python"

peak_kb() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

echo "== saving and reading ($records records x $channels channels, cyclic)"
"$bench" write "$big" "$records" "$channels" "$runs"
"$bench" write "$small" 1 "$channels" 1 >/dev/null
"$bench" read "$big" "$runs"
ls -l "$big" | awk '{printf "file size: %.1f MB\n", $5 / 1e6}'

echo
echo "== whole processes, CPU time, start-up taken off on both sides, median of $((2 * runs - 1))"
values=$((records * channels))
numpy_read="import numpy; numpy.round(numpy.fromfile('$big', dtype='<f8', offset=4007, count=$values), 6)"
times=$(bench/prozesszeit.py $((2 * runs - 1)) info "$cli info --json $big" version "$cli --version" \
        numpy "$numpy_env -c \"$numpy_read\"" import "$numpy_env -c 'import numpy'")
echo "$times"
cpu() { echo "$times" | sed -n "s/^$1: cpu \([0-9.]*\) ms.*/\1/p"; }
awk -v a="$(cpu info)" -v b="$(cpu version)" 'BEGIN { printf "kovralog-cli info --json: work %.1f ms (whole %.1f ms less --version %.1f ms)\n", a - b, a, b }'
awk -v a="$(cpu numpy)" -v b="$(cpu import)" 'BEGIN { printf "numpy fromfile + round(6): work %.1f ms (whole %.1f ms less import numpy %.1f ms)\n", a - b, a, b }'

echo
echo "== peak memory of kovralog-cli info"
big_kb=$(peak_kb "$cli" info "$big")
small_kb=$(peak_kb "$cli" info "$small")
raw_mb=$(awk -v v="$values" 'BEGIN { printf "%.1f", v * 8 / 1e6 }')
awk -v b="$big_kb" -v s="$small_kb" -v raw="$raw_mb" 'BEGIN {
  printf "max RSS %.1f MB, on a 1-record file %.1f MB: %.1f MB for the data (raw values %s MB, ratio %.2f)\n",
         b * 1024 / 1e6, s * 1024 / 1e6, (b - s) * 1024 / 1e6, raw, (b - s) * 1024 / (raw * 1e6)
}'
