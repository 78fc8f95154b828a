#!/bin/bash
# The standalone program played from its web editor, end to end on the JACK rig: the face (design 3)
# shows; a press on a page key sounds a note in the recording and its release ends it; a drag of the
# face's Output knob turns the sound down; the program quits and starts again with the edited sound and
# with the page's view state on disk, and leaves no helper behind. Needs an X display with a window
# manager.
# Usage: web_editor_plays.sh <standalone program> [<screenshot folder>]
set -u
program="$1"
shots="${2:-}"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

# The art-plane point of design 3's Output knob.
output_knob=(1095 302)

window=""
helper=""
start() {
    rig_start_program "$program" || exit 1
    rig_await_ports || exit 1
    window=$(find_window "$rig_program_pid")
    helper=$(pgrep -P "$rig_program_pid" -x marivelt-view | head -1)
    [ -n "$helper" ] || fail "the program started no web-view helper"
}

# After a release the note fades with its envelope: it must fall silent within a few seconds.
released_to_silence() {
    local file="$rig_dir/release.wav"
    for _ in $(seq 1 8); do
        rig_record 1 "$file" || exit 1
        rig_measure "$file" silent > /dev/null && return 0
    done
    fail "the note still sounds after its key was released ($(rig_measure "$file"))"
}

# The page writes its view state as it is left: once the program has quit, the face's Output in it must
# be the saved volume, which runs linearly from -60 to +6 dB. WebKit's network process writes the storage
# and can outlive the helper by seconds on a loaded machine, so the file is given time to show it.
view_state_kept() {
    local shown volume
    shown=$(rig_await python3 "$(dirname "$0")/view_state.py" "${XDG_CACHE_HOME:-$rig_home/.cache}" Output 2> /dev/null) \
        || fail "the page's view state did not reach the disk as the program quit"
    volume=$(python3 "$(dirname "$0")/juce_state.py" show "$rig_settings" | grep -o 'id="volume" value="[^"]*"' | cut -d'"' -f4)
    [ -z "${saved_volume:-}" ] || [ "$volume" = "$saved_volume" ] \
        || fail "the restarted program saved volume $volume dB, not the edited $saved_volume dB"
    saved_volume="$volume"
    within "$shown" "$(python3 -c "print((float('$volume') + 60) / 66 * 100)")" 0.5 \
        || fail "the stored view state shows Output $shown, not the saved volume of $volume dB"
}

louder_by() { python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) - float(sys.argv[2]) >= float(sys.argv[3]) else 1)" "$@" 2> /dev/null; }
within() { python3 -c "import sys; sys.exit(0 if abs(float(sys.argv[1]) - float(sys.argv[2])) <= float(sys.argv[3]) else 1)" "$@" 2> /dev/null; }

rig_start_server || exit 1
start
before=$(note_peak first) || exit 1
released_to_silence
echo "a page key sounds a note (peak $before dBFS) and its release ends it"
[ -n "$shots" ] && mkdir -p "$shots" && import -window "$window" "$shots/standalone-plays.png" && echo "screenshot $shots/standalone-plays.png"

# Output from the page: a drag down turns the whole instrument down. The page ends a drag when its
# window loses the focus, and on a loaded display the embedding's focus handshake can blink into one:
# a drag cut short that way is made again.
for attempt in 1 2 3; do
    pointer_to "${output_knob[@]}"
    xdotool mousedown 1
    for _ in $(seq 1 5); do xdotool mousemove_relative -- 0 8; sleep 0.05; done
    xdotool mouseup 1
    sleep 0.5
    after=$(note_peak turned)
    released_to_silence
    louder_by "$before" "$after" 6 && break
done
louder_by "$before" "$after" 6 || fail "the Output drag did not turn the sound down ($before -> $after dBFS)"
echo "a drag of the Output knob turned the sound down ($before -> $after dBFS)"

first_helper="$helper"
rig_stop_program TERM || exit 1
kill -0 "$first_helper" 2>/dev/null && fail "helper $first_helper left behind after the program quit"
view_state_kept
echo "the page's view state reached the disk as the program quit"

start
again=$(note_peak restarted) || exit 1
# One note's peak differs from the next by up to about 2 dB (the sound's chorus); the drag moved it by
# at least 6. The saved volume itself must come back exactly.
within "$after" "$again" 3 || fail "the restarted program plays at $again dBFS, not the edited $after dBFS"
released_to_silence
echo "after a restart the edited sound plays again ($again dBFS)"
rig_stop_program TERM || exit 1
kill -0 "$helper" 2>/dev/null && fail "helper $helper left behind after the program quit"
view_state_kept
echo "the program quit and left no helper behind, and its page's view state on disk"
