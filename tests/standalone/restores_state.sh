#!/bin/bash
# The standalone program keeps the instrument's state in its settings file at exit and restores it at
# the next start. Each run ends by the window's close button (as a user does) or by a signal, as Ctrl-C
# in a terminal or a session manager ends it. Needs an X display (the test command runs the suite under
# Xvfb). Usage: restores_state.sh <program> [close|INT|TERM]
set -u
program="$1"
quit_by="${2:-close}"
here="$(cd "$(dirname "$0")" && pwd)"

source "$(dirname "$0")/display.sh"
require_display

use_private_home
settings="$home/.config/$title.settings"

# Starts the program, waits for its window, then ends it the chosen way (the program saves its state
# on the way out).
run_once() {
    HOME="$home" "$program" > "$home/out.log" 2>&1 &
    pid=$!
    local window=""
    for _ in $(seq 1 100); do
        window=$(find_window "$pid")
        [ -n "$window" ] && break
        sleep 0.2
    done
    sleep 0.5
    if [ "$quit_by" = close ]; then
        [ -n "$window" ] && wmctrl -i -c "$window"
    else
        kill -s "$quit_by" "$pid"
    fi
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid"
        echo "the program did not quit" >&2
        exit 1
    fi
    wait "$pid" 2>/dev/null || { echo "the program quit with status $? ($quit_by)" >&2; cat "$home/out.log" >&2; exit 1; }
}

run_once
[ -f "$settings" ] || { echo "no settings file after the first run" >&2; cat "$home/out.log" >&2; exit 1; }
python3 "$here/juce_state.py" show "$settings" | grep -q 'preset="27"' || { echo "the first run did not save its default program" >&2; exit 1; }

python3 "$here/juce_state.py" edit "$settings" 5 cutoff=1.23
run_once
state=$(python3 "$here/juce_state.py" show "$settings")
if ! grep -q 'preset="5"' <<< "$state" || ! grep -q 'id="cutoff" value="1.23"' <<< "$state"; then
    echo "the state was not restored:" >&2
    echo "$state" | head -c 600 >&2
    exit 1
fi
echo "state restored across runs"
