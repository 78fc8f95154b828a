#!/bin/bash
# A disk that fills up while the standalone program saves its settings leaves the old settings file
# whole, no temporary file beside it, and a message on stderr. A file-size limit set on the running
# program makes its writes short as a full disk does (SIGXFSZ ignored). Needs an X display (the test
# command runs the suite under Xvfb). Usage: keeps_settings_on_full_disk.sh <program>
set -u
program="$1"
source "$(dirname "$0")/display.sh"
require_display
use_private_home
settings="$home/.config/$title.settings"

# Starts the program, waits for its window, and quits it by SIGTERM (it saves its settings on the way out).
run_once() {
    (trap '' XFSZ; HOME="$home" exec "$program") > "$home/out.log" 2>&1 &
    pid=$!
    for _ in $(seq 1 100); do
        [ -n "$(find_window "$pid")" ] && break
        sleep 0.2
    done
    [ -n "${1:-}" ] && prlimit --pid "$pid" --fsize="$1"
    kill -TERM "$pid"
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not quit"
    wait "$pid" 2>/dev/null || fail "the program quit with status $?"
}

run_once
[ -f "$settings" ] || fail "no settings file after the first run"
# A window position off every screen, which the next run moves and so has to save.
sed -i 's/<VALUE name="windowX" val="[^"]*"\/>/<VALUE name="windowX" val="-30000"\/>/' "$settings"
grep -q 'val="-30000"' "$settings" || fail "the settings file holds no window position"
cp "$settings" "$home/before"

run_once 1024
cmp -s "$settings" "$home/before" || fail "the settings file changed on a disk without room: $(wc -c < "$settings") bytes now"
grep -q "could not be saved" "$home/out.log" || fail "no word of the failed save"
leftovers=$(find "$home/.config" -name '*.marivelt-saving')
[ -z "$leftovers" ] || fail "temporary files left: $leftovers"
echo "settings kept whole on a full disk"
