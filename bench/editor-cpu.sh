#!/bin/bash
# CPU of the standalone program with its web editor open, from /proc: the program and every process it
# started (the web-view helper and WebKit's processes), over ten seconds idle with nothing playing, then
# over ten seconds while a face knob (Time) is dragged up and down without pause. Prints the share of one
# core for each process and the totals, and how often the program's message thread and the helper wake.
# Usage: bench/editor-cpu.sh [seconds]   (after scripts/build.sh; starts Xvfb itself when there is no
# display; no audio device; SETTLE_SECONDS sets another wait for the page to settle first)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/with-window-manager.sh" "$0" "$@"
fi
program="$root/build/deliverables/MariveltZaza_artefacts/Release/Standalone/Tolvarin Marivelt Zaza"
seconds="${1:-10}"
settle_seconds=${SETTLE_SECONDS:-20}
knob=(955 302) # the Time knob's centre on the art plane of design 3
source "$root/tests/standalone/display.sh"

work=$(mktemp -d)
pid=""
trap 'xdotool mouseup 1 2> /dev/null; [ -n "$pid" ] && kill -TERM "$pid" 2> /dev/null; sleep 1; [ -n "$pid" ] && kill -KILL "$pid" 2> /dev/null; rm -rf "$work"' EXIT
hz=$(getconf CLK_TCK)

HOME="$work" "$program" > "$work/out.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 200); do
    window=$(find_window "$pid")
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no window" >&2; cat "$work/out.log" >&2; exit 1; }
sleep "$settle_seconds"

tree() { local p="$1" c; echo "$p"; for c in $(cat /proc/"$p"/task/*/children 2> /dev/null); do tree "$c"; done; }
# user + system ticks, and voluntary context switches (wake-ups) summed over a process's threads; the
# fields of stat are counted after the name's closing parenthesis, since the name may hold spaces
sample() {
    local p
    for p in $(tree "$pid"); do
        [ -r "/proc/$p/stat" ] || continue
        local ticks switches
        ticks=$(sed 's/.*) //' "/proc/$p/stat" | awk '{print $12 + $13}')
        switches=$(cat /proc/"$p"/task/*/status 2> /dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s + 0}')
        echo "$p $ticks $switches $(tr ' ' _ < "/proc/$p/comm")"
    done
}

measure() {
    local label="$1" before after
    before=$(sample)
    sleep "$seconds"
    after=$(sample)
    echo "$label, over $seconds s:"
    join <(sort <<< "$before") <(sort <<< "$after") | awk -v hz="$hz" -v s="$seconds" '
        { cpu = ($5 - $2) * 100 / (hz * s); wakes = ($6 - $3) / s; total += cpu
          printf "  %-24s pid %-7s %6.2f %% of one core, %7.1f wake-ups/s\n", $4, $1, cpu, wakes }
        END { printf "  %-24s             %6.2f %% of one core\n", "all together", total }'
}

measure "idle, nothing playing"

read -r x y <<< "$(art_point "$window" "${knob[@]}")"
xdotool mousemove --window "$window" "$x" "$y" mousedown 1
(
    end=$((SECONDS + seconds + 1))
    while [ "$SECONDS" -lt "$end" ]; do
        for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 0 -4; sleep 0.016; done
        for _ in 1 2 3 4 5; do xdotool mousemove_relative -- 0 4; sleep 0.016; done
    done
) &
dragger=$!
sleep 0.5
measure "dragging the Time knob without pause"
wait "$dragger"
xdotool mouseup 1
