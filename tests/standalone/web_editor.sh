#!/bin/bash
# The standalone program shows the web editor: its helper program starts and the start page paints
# the editor's area; closing the window ends the program and its helper; in a second run a helper that
# dies leaves the window open on the editor's background.
# Usage: web_editor.sh <standalone program> [<screenshot folder>]. Needs an X display with a window
# manager (the test command runs the suite under Xvfb with openbox).
set -u
program="$1"
shots="${2:-}"
helper_name="marivelt-view"
background="#10110F"
# The start page as it stands has no style sheet yet: a plain white canvas. (The helper's bare plug
# window, before the page paints, is the GTK theme's grey.)
page_canvas="#FFFFFF"

source "$(dirname "$0")/display.sh"
require_display

home=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null; rm -rf "$home"' EXIT

fail() {
    echo "$1" >&2
    echo "--- program output:" >&2
    cat "$home/out.log" >&2
    exit 1
}

# Waits up to 20 s for a command to succeed while the program runs.
await() {
    for _ in $(seq 1 100); do
        "$@" && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program exited early"
        sleep 0.2
    done
    return 1
}

window=""
helper=""
window_shown() { window=$(find_window); [ -n "$window" ]; }
find_helper() { helper=$(pgrep -P "$pid" -x "$helper_name" | head -1); [ -n "$helper" ]; }

# The colour in the middle of the editor, below the window's own title bar.
centre_colour() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window "$window" -crop "1x1+$((WIDTH / 2))+$((HEIGHT / 2 + 15))" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1
}
page_painted() { [ "$(centre_colour)" = "$page_canvas" ]; }
background_shown() { [ "$(centre_colour)" = "$background" ]; }
process_gone() { ! kill -0 "$1" 2>/dev/null; }

start_program() {
    HOME="$home" "$program" > "$home/out.log" 2>&1 &
    pid=$!
    await window_shown || fail "no visible window titled \"$title\""
    await find_helper || fail "no $helper_name started by the program"
    await page_painted || fail "the start page did not paint the editor's area (centre colour $(centre_colour))"
}

close_program() {
    wmctrl -i -c "$window"
    for _ in $(seq 1 100); do
        process_gone "$pid" && break
        sleep 0.2
    done
    process_gone "$pid" || fail "the program did not end when its window was closed"
    wait "$pid" 2>/dev/null
}

start_program
echo "the start page shows (centre colour $(centre_colour))"
if [ -n "$shots" ]; then
    mkdir -p "$shots" && import -window "$window" "$shots/standalone-web-editor.png" && echo "screenshot $shots/standalone-web-editor.png"
fi
first_helper="$helper"
close_program
process_gone "$first_helper" || fail "helper $first_helper left behind after the window closed"
echo "closing the window ended the program and its helper"

start_program
kill -KILL "$helper"
await background_shown || fail "after the helper died the editor's area is not its background"
sleep 1
process_gone "$pid" && fail "the program died with its helper"
echo "the program outlives its helper and shows the editor's background"
close_program
