#!/bin/bash
# The standalone program shows the web editor: its helper program starts and the start page paints
# the program's face (design 3) over the editor's area; when WebKit's page process is killed, the face
# comes back by itself, in a new one, with the same helper, which holds no socket of the page's;
# closing the window ends the program and its helper; in a second run a helper that
# dies is replaced by a new one, which shows the face again.
# Usage: web_editor.sh <standalone program> [<screenshot folder>]. Needs an X display with a window
# manager (the test command runs the suite under Xvfb with openbox).
set -u
program="$1"
shots="${2:-}"
helper_name="marivelt-view"
background="#10110F"
# Points of the face's art plane (2048 x 765) above the knobs of four enamel panels, and what each
# panel's colour must satisfy as r g b: honey, oxide red, petrol and ivory. (Before the page paints,
# the helper's plug window and web view show the editor's background too.)
panels=(
    "265 60 honey r>g+20&&g>b+20&&r>b+60"
    "613 60 oxide r>g+40&&r>b+40"
    "1432 60 petrol g>r+20&&b>r+20"
    "1780 60 ivory r>190&&g>190&&b>160"
)

source "$(dirname "$0")/display.sh"
require_display

use_private_home

# Waits up to $1 seconds for a command to succeed while the program runs. A deadline in time, not in
# tries: on a busy machine one look at the screen takes seconds, and a page takes a minute to paint.
await() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        kill -0 "$pid" 2>/dev/null || fail "the program exited early"
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

window=""
helper=""
window_shown() { window=$(find_window "$pid"); [ -n "$window" ]; }
find_helper() { helper=$(pgrep -P "$pid" -x "$helper_name" | head -1); [ -n "$helper" ]; }

# The colour in the middle of the editor, below the window's own title bar.
centre_colour() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    import -window "$window" -crop "1x1+$((WIDTH / 2))+$((HEIGHT / 2 + 15))" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}' | head -1
}
# The panels' colours, as the last look at the page saw them.
colours=()
page_painted() {
    local points=() panel x y rule i r g b
    for panel in "${panels[@]}"; do
        read -r x y _ <<< "$panel"
        points+=("$x" "$y")
    done
    mapfile -t colours < <(art_colours "$window" "${points[@]}")
    [ ${#colours[@]} -eq ${#panels[@]} ] || return 1
    for i in "${!panels[@]}"; do
        read -r _ _ _ rule <<< "${panels[$i]}"
        (( r = 16#${colours[$i]:1:2}, g = 16#${colours[$i]:3:2}, b = 16#${colours[$i]:5:2}, $rule )) || return 1
    done
}
panel_colours() {
    local i name
    for i in "${!panels[@]}"; do
        read -r _ _ name _ <<< "${panels[$i]}"
        printf '%s %s ' "$name" "${colours[$i]:-none}"
    done
}
background_shown() { [ "$(centre_colour)" = "$background" ]; }

start_program() {
    HOME="$home" "$program" > "$home/out.log" 2>&1 &
    pid=$!
    await 60 window_shown || fail "no visible window titled \"$title\""
    await 60 find_helper || fail "no $helper_name started by the program"
    await 120 page_painted || fail "the start page did not paint the face's panels ($(panel_colours))"
}

close_program() {
    wmctrl -i -c "$window"
    local end=$((SECONDS + 60))
    until process_gone "$pid" || [ "$SECONDS" -ge "$end" ]; do sleep 0.2; done
    process_gone "$pid" || fail "the program did not end when its window was closed"
    wait "$pid" 2>/dev/null
}

start_program
echo "the start page shows the face's panels ($(panel_colours))"
if [ -n "$shots" ]; then
    mkdir -p "$shots" && import -window "$window" "$shots/standalone-web-editor.png" && echo "screenshot $shots/standalone-web-editor.png"
fi
# The page's process among the helper's children, and whether the helper holds a socket that it holds.
page_process=""
find_page_process() { page_process=$(pgrep -P "$helper" -f WebKitWebProcess | head -1); [ -n "$page_process" ]; }
socket_inodes() { find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | sort -u; }
shares_socket_with_helper() { [ -n "$(comm -12 <(socket_inodes "$helper") <(socket_inodes "$1"))" ]; }
for crash in 1 2 3; do
    await 60 find_page_process || fail "no page process of the helper's to kill"
    shares_socket_with_helper "$page_process" && fail "the helper holds a socket of its page's process"
    kill -KILL "$page_process"
    # A new page starts on the background; a view left dead keeps the killed page's last frame.
    await 60 background_shown || fail "the page did not load again after its page process was killed ($crash of 3)"
    await 120 page_painted || fail "the face did not come back after its page process was killed ($crash of 3): $(panel_colours)"
    kill -0 "$helper" 2>/dev/null || fail "the helper died with its page process"
done
echo "killed three times, the page's process comes back with the face, and the helper lives on"
if [ -n "$shots" ]; then
    import -window "$window" "$shots/standalone-web-editor-after-crashes.png" && echo "screenshot $shots/standalone-web-editor-after-crashes.png"
fi
first_helper="$helper"
close_program
process_gone "$first_helper" || fail "helper $first_helper left behind after the window closed"
echo "closing the window ended the program and its helper"

start_program
killed_helper="$helper"
kill -KILL "$killed_helper"
new_helper() { find_helper && [ "$helper" != "$killed_helper" ]; }
await 60 new_helper || fail "no new helper was started after the helper died"
process_gone "$killed_helper" || fail "the dead helper $killed_helper was not reaped"
await 120 page_painted || fail "the face did not come back with the new helper: $(panel_colours)"
echo "the program outlives its helper, and a new one shows the face again"
close_program
process_gone "$helper" || fail "helper $helper left behind after the window closed"
