#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels: `kovralog-cli info`
# (a full read with the 6-decimal rounding) next to numpy reading and
# rounding the same value block, saving against reading, and the peak memory
# of a read compared with the 32 MB of raw values.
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

# numpy for the comparison; the Debian package when the default python lacks it.
python=python3
if ! "$python" -c 'import numpy' 2>/dev/null; then
  python=/usr/bin/python3
  if ! "$python" -c 'import numpy' 2>/dev/null; then
    echo "bench_bmd: installing python3-numpy" >&2
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-numpy >&2 \
      || { "${sudo_cmd[@]}" apt-get update -qq && "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-numpy >&2; }
  fi
fi

# Best wall time of $runs runs, in milliseconds.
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

peak_kb() {
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1
}

echo "== saving and reading ($records records x $channels channels, cyclic)"
"$bench" write "$big" "$records" "$channels" "$runs"
"$bench" write "$small" 1 "$channels" 1 >/dev/null
"$bench" read "$big" "$runs"
ls -l "$big" | awk '{printf "file size: %.1f MB\n", $5 / 1e6}'

echo
echo "== whole commands, best of $runs"
values=$((records * channels))
numpy_read="import numpy; numpy.round(numpy.fromfile('$big', dtype='<f8', offset=4007, count=$values), 6)"
info_ms=$(best_ms "$cli" info "$big")
start_ms=$(best_ms "$cli" info "$small")
numpy_ms=$(best_ms "$python" -c "$numpy_read")
import_ms=$(best_ms "$python" -c "import numpy")
printf '%-44s %5d ms   (same on a 1-record file: %d ms)\n' "kovralog-cli info" "$info_ms" "$start_ms"
printf '%-44s %5d ms   (python + import numpy alone: %d ms)\n' "numpy fromfile + round(6)" "$numpy_ms" "$import_ms"

echo
echo "== peak memory of kovralog-cli info"
big_kb=$(peak_kb "$cli" info "$big")
small_kb=$(peak_kb "$cli" info "$small")
raw_mb=$(awk -v v="$values" 'BEGIN { printf "%.1f", v * 8 / 1e6 }')
awk -v b="$big_kb" -v s="$small_kb" -v raw="$raw_mb" 'BEGIN {
  printf "max RSS %.1f MB, on a 1-record file %.1f MB: %.1f MB for the data (raw values %s MB, ratio %.2f)\n",
         b * 1024 / 1e6, s * 1024 / 1e6, (b - s) * 1024 / 1e6, raw, (b - s) * 1024 / (raw * 1e6)
}'
