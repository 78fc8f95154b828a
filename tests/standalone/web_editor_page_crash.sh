#!/bin/bash
# A page that crashes lets go of what it held, on the JACK rig: a page key of the standalone program's
# web editor is held down until it sounds, WebKit's page process is killed, and the mouse is let go over
# a page that no longer holds the key. The note must fall silent once its release tail is gone, and the
# page that WebKit loads again must play the key once more. Needs an X display with a window manager.
# Usage: web_editor_page_crash.sh <standalone program>
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

fail() {
    xdotool mouseup 1 2> /dev/null
    echo "$1" >&2
    echo "--- program output:" >&2
    cat "$rig_log" >&2
    exit 1
}

descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

# WebKit's page process for the helper's page: its child, or a sandbox's child below it.
page_process() {
    local pid
    for pid in $(descendants "$helper"); do
        tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null | grep -q WebKitWebProcess && echo "$pid" && return 0
    done
    return 1
}
new_page_process() { local now; now=$(page_process) && [ "$now" != "$page" ]; }

# The default sound's release fades within a few seconds once the note ends.
falls_silent() {
    local file="$rig_dir/$1.wav"
    for _ in $(seq 1 8); do
        rig_record 1 "$file" || fail "the recording failed"
        rig_measure "$file" silent > /dev/null && return 0
    done
    return 1
}

rig_start_server || exit 1
rig_start_program "$program" || exit 1
rig_await_ports || exit 1
window=$(find_window "$rig_program_pid")
helper=$(pgrep -P "$rig_program_pid" -x marivelt-view | head -1)
[ -n "$helper" ] || fail "the program started no web-view helper"

hold_page_key held || fail "a press on the page key played nothing ($(rig_measure "$rig_dir/held.wav"))"
page=$(page_process) || fail "no page process below helper $helper"
kill -KILL "$page"
rig_await rig_gone "$page" || fail "page process $page did not end on SIGKILL"
xdotool mouseup 1
falls_silent released || fail "the note of the crashed page's key still sounds ($(rig_measure "$rig_dir/released.wav"))"
echo "the note of a page key held as its page crashed fell silent"

# The face that comes back plays through the processor again. A press may fall on it before it does (on
# its cover, or on the dead page's last picture): a press that plays nothing is made again.
rig_await new_page_process || fail "WebKit started no new page process after the crash"
played=""
for _ in 1 2 3; do
    if hold_page_key again; then
        played=1
        xdotool mouseup 1
        break
    fi
done
[ -n "$played" ] || fail "the page loaded again after the crash plays nothing ($(rig_measure "$rig_dir/again.wav"))"
falls_silent again-released || fail "the key pressed on the new page sounds on after its release"
echo "the page loaded again after the crash plays a key and ends it"
rig_stop_program TERM || exit 1
