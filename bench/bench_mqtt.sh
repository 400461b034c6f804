#!/usr/bin/env bash
# A cyclic .bmd file of 1,000,000 records x 4 channels published to a local
# mosquitto broker: `kovralog-cli publish` as a whole command against
# `mosquitto_pub -l` sending the same 4,000,000 messages (captured from a
# first, untimed publish) from files, also as a whole command. Both with
# QoS 1 to the same broker, which has no subscriber while it is timed.
#
# mosquitto_pub -l sends at most 65,535 lines correctly: beyond that its
# message ids wrap, it takes a later acknowledgement for the last message,
# says goodbye early and still exits with 0 (70,000 lines: about 4,500
# arrive, in a tenth of the time 60,000 lines take). So the messages go in
# files of 50,000 lines, one mosquitto_pub after the other in one shell.
#
# Printed: wall and CPU time (user + system, the shell's children included)
# of each command, then one Markdown row for the table of scripts/bench.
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

# Runs a command once; prints "WALL CPU" in ms. CPU is the child's and its
# waited-for descendants' user + system time.
zeiten() {
  python3 - "$@" <<'PY'
import os, subprocess, sys, time
start = time.monotonic()
p = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL)
_, status, nutzung = os.wait4(p.pid, 0)
wand = (time.monotonic() - start) * 1e3
if os.waitstatus_to_exitcode(status) != 0:
    sys.exit(f"bench_mqtt: {sys.argv[1:]} failed")
print(f"{wand:.0f} {(nutzung.ru_utime + nutzung.ru_stime) * 1e3:.0f}")
PY
}

mkdir "$work/teile"
split -l 50000 -d -a 4 "$work/messages.txt" "$work/teile/m"

echo "== $records records x $channels channels = $messages messages ($mb MB of JSON), QoS 1, broker on loopback"
read -r ours ours_cpu < <(zeiten "$cli" publish "$big" --mqtt "$url")
printf '%-48s %6d ms wall, %6d ms cpu\n' "kovralog-cli publish" "$ours" "$ours_cpu"
read -r peer peer_cpu < <(zeiten sh -c "for f in '$work'/teile/m*; do mosquitto_pub -p $port -q 1 -t bench/st1/peer -l < \"\$f\" || exit 1; done")
printf '%-48s %6d ms wall, %6d ms cpu\n' "mosquitto_pub -l (same messages)" "$peer" "$peer_cpu"
awk -v o="$ours" -v p="$peer" -v oc="$ours_cpu" -v pc="$peer_cpu" -v n="$messages" 'BEGIN {
  r = o / p
  printf "| MQTT publish %d messages (QoS 1): kovralog-cli publish vs mosquitto_pub -l, wall | %.1f s | %.1f s | %.2f | ratio <= 1.00 | %s |\n", n, o / 1000, p / 1000, r, r <= 1 ? "yes" : "no"
  printf "| MQTT publish %d messages (QoS 1): the same, CPU | %.1f s | %.1f s | %.2f | - | - |\n", n, oc / 1000, pc / 1000, oc / pc
}'
