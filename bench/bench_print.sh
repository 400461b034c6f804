#!/usr/bin/env bash
# The table report of 10,000 records x 4 channels as a PDF through
# `kovralog-cli print-table`, whole command, best of a few runs; target
# under 5 s. The diagram report of the same file for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
cli=${CLI:-$build/cli/kovralog-cli}
bench=${BENCH_BMD:-$build/bench/bench_bmd}
if [ -z "${CLI:-}" ]; then
  cmake --build "$build" --target kovralog-cli bench_bmd >/dev/null
fi
records=${RECORDS:-10000}
channels=4
runs=3
target_ms=5000

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Private settings, so the stored print settings are the defaults.
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
data=$work/data.bmd
small=$work/small.bmd
"$bench" write "$data" "$records" "$channels" 1 >/dev/null
"$bench" write "$small" 1 "$channels" 1 >/dev/null

best_ms() {
  local best=
  for _ in $(seq "$runs"); do
    local start end ms
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(( (end - start) / 1000000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  echo "$best"
}

table_ms=$(best_ms "$cli" print-table "$data" --pdf "$work/table.pdf")
start_ms=$(best_ms "$cli" print-table "$small" --pdf "$work/small.pdf")
diagram_ms=$(best_ms "$cli" print-diagram "$data" --pdf "$work/diagram.pdf")
pages=$(pdfinfo "$work/table.pdf" 2>/dev/null | awk '/^Pages:/ { print $2 }' || true)
size=$(stat -c %s "$work/table.pdf")

printf '%-48s %5d ms   (%s pages, %.1f MB; 1 record: %d ms)\n' \
  "print-table, $records records x $channels channels" "$table_ms" "${pages:-?}" "$(awk -v s="$size" 'BEGIN { print s / 1e6 }')" "$start_ms"
printf '%-48s %5d ms\n' "print-diagram, same file" "$diagram_ms"
if [ "$table_ms" -lt "$target_ms" ]; then
  echo "table report: under the ${target_ms} ms target"
else
  echo "table report: OVER the ${target_ms} ms target" >&2
  exit 1
fi
