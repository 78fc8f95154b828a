#!/bin/bash
# Paint time of the program's face (design 3) in the real helper: the standalone program under a
# virtual display, from its start, its helper's start and the start of WebKit's page process (which
# comes a while before the page's navigation), to the window looking as it does once settled (15 s
# after the start). Captures come every 0.1 to 0.6 s, so each figure is given as the span between the
# last capture that still differs and the first that does not.
# Usage: bench/page-paint-helper.sh [screenshot.png]   (after scripts/build.sh; starts Xvfb itself
# when there is no display; SETTLE_SECONDS sets another settling time)
set -u
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24" "$root/scripts/with-window-manager.sh" "$0" "$@"
fi
program="$root/build/deliverables/MariveltZaza_artefacts/Release/Standalone/Tolvarin Marivelt Zaza"
settle_seconds=${SETTLE_SECONDS:-15}
source "$root/tests/standalone/display.sh"

work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$work"' EXIT
now() { date +%s.%N; }

HOME="$work" "$program" > "$work/out.log" 2>&1 &
pid=$!
started=$(now)
window=""
helper=""
helper_started=""
page_started=""
for _ in $(seq 1 400); do
    [ -z "$window" ] && window=$(find_window "$pid")
    [ -z "$helper" ] && helper=$(pgrep -P "$pid" -x marivelt-view) && helper_started=$(now)
    [ -n "$helper" ] && [ -z "$page_started" ] && pgrep -P "$helper" -f WebKitWebProcess > /dev/null && page_started=$(now)
    [ -n "$window" ] && [ -n "$page_started" ] && break
    sleep 0.025
done
[ -n "$window" ] && [ -n "$page_started" ] || { echo "no window, helper or page process" >&2; cat "$work/out.log" >&2; exit 1; }

count=0
while (( $(echo "$(now) - $started < $settle_seconds" | bc) )); do
    import -window "$window" "$work/shot-$count.png" 2> /dev/null && echo "$count $(now)" >> "$work/times"
    count=$((count + 1))
done
last=$((count - 1))
[ -n "${1:-}" ] && cp "$work/shot-$last.png" "$1"

# The face settled between the last capture that still differs and the first that does not.
before="$started"
since() { printf '%.2f to %.2f s after %s' "$(echo "$before - $1" | bc)" "$(echo "$at - $1" | bc)" "$2"; }
while read -r index at; do
    differing=$(compare -metric AE -fuzz 4% "$work/shot-$index.png" "$work/shot-$last.png" null: 2>&1 | cut -d' ' -f1)
    # Settled: fewer than one pixel in a thousand differs (the caret and glints may).
    if [ -n "$differing" ] && [ "${differing%.*}" -lt 600 ] 2> /dev/null; then
        echo "design 3 face painted, real helper under Xvfb: $(since "$started" "the program started"), $(since "$helper_started" "its helper started"), $(since "$page_started" "its page process started")"
        exit 0
    fi
    before="$at"
done < "$work/times"
echo "the window never settled within $settle_seconds s" >&2
exit 1
