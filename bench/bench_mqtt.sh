#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels published to a local
# mosquitto broker: `kovralog-cli publish` as a whole command against
# `mosquitto_pub -l` sending the same 4,000,000 messages (captured from a
# first, untimed publish) from a file, also as a whole command. Both with
# QoS 1 to the same broker, which has no subscriber while it is timed.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD_DIR:-build}
cli=${CLI:-$build/cli/kovralog-cli}
make_bmd=${BENCH_BMD:-$build/bench/bench_bmd}
if [ -z "${CLI:-}" ]; then
  cmake --build "$build" --target kovralog-cli bench_bmd >/dev/null
fi
records=${RECORDS:-1000000}
channels=4
messages=$((records * channels))

mosquitto=$(command -v mosquitto || echo /usr/sbin/mosquitto)
for tool in "$mosquitto" mosquitto_pub mosquitto_sub; do
  command -v "$tool" >/dev/null || { echo "bench_mqtt: $tool missing (scripts/setup installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
broker_pid=
cleanup() {
  [ -n "$broker_pid" ] && kill "$broker_pid" 2>/dev/null && wait "$broker_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nmax_queued_messages 0\n' "$port" > "$work/broker.conf"
"$mosquitto" -c "$work/broker.conf" >"$work/broker.log" 2>&1 &
broker_pid=$!
for _ in $(seq 100); do
  (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
  sleep 0.05
done

big=$work/big.bmd
"$make_bmd" write "$big" "$records" "$channels" 1 >/dev/null
url="mqtt://127.0.0.1:$port/bench/st1"

# The messages exactly as the program sends them, one per line.
mosquitto_sub -p "$port" -t 'bench/#' -q 1 > "$work/messages.txt" &
sub_pid=$!
sleep 0.5
"$cli" publish "$big" --mqtt "$url" >/dev/null
for _ in $(seq 600); do
  [ "$(wc -l < "$work/messages.txt")" -ge "$messages" ] && break
  sleep 0.5
done
kill "$sub_pid"; wait "$sub_pid" 2>/dev/null || true
got=$(wc -l < "$work/messages.txt")
if [ "$got" -ne "$messages" ]; then
  echo "bench_mqtt: captured $got messages, expected $messages" >&2
  exit 1
fi
mb=$(stat -c %s "$work/messages.txt" | awk '{ printf "%.0f", $1 / 1e6 }')

ms() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null
  end=$(date +%s%N)
  echo $(( (end - start) / 1000000 ))
}

echo "== $records records x $channels channels = $messages messages ($mb MB of JSON), QoS 1, broker on loopback"
ours=$(ms "$cli" publish "$big" --mqtt "$url")
printf '%-48s %6d ms\n' "kovralog-cli publish" "$ours"
peer=$(ms sh -c "mosquitto_pub -p $port -q 1 -t bench/st1/peer -l < '$work/messages.txt'")
printf '%-48s %6d ms\n' "mosquitto_pub -l (same messages)" "$peer"
