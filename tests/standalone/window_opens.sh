#!/bin/bash
# The standalone program must open its titled window with no audio device present.
# Needs an X display (the test command runs the suite under Xvfb with a window manager).
set -u
program="$1"

source "$(dirname "$0")/display.sh"
require_display

use_private_home
HOME="$home" "$program" > "$home/out.log" 2>&1 &
pid=$!

for _ in $(seq 1 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "the program exited early:" >&2
        cat "$home/out.log" >&2
        exit 1
    fi
    if [ -n "$(find_window "$pid")" ]; then
        echo "window \"$title\" is shown"
        exit 0
    fi
    sleep 0.2
done
echo "no visible window titled \"$title\" after 20 s" >&2
exit 1
