#!/bin/bash
# A page that crashes lets go of what it held, on the JACK rig: a page key of the standalone program's
# web editor is held down until it sounds, WebKit's page process is killed, and the mouse is let go over
# a page that no longer holds the key. The note must fall silent once its release tail is gone, and the
# page that WebKit loads again must play the key once more. Then the page's pitch wheel is dragged up
# and held as its page process is killed again: the page that comes back plays the key at the pitch it
# had before, and the program saves the wheel centred. Needs an X display with a window manager.
# Usage: web_editor_page_crash.sh <standalone program>
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

new_page_process() { local now; now=$(page_process) && [ "$now" != "$page" ]; }

# Kills the page process and waits for WebKit to start another.
crash_page() {
    kill -KILL "$page"
    rig_await rig_gone "$page" || fail "page process $page did not end on SIGKILL"
}

# The default sound's release fades within a few seconds once the note ends.
falls_silent() {
    local file="$rig_dir/$1.wav"
    for _ in $(seq 1 8); do
        rig_record 1 "$file" || fail "the recording failed"
        rig_measure "$file" silent > /dev/null && return 0
    done
    return 1
}

# A page loaded again may take a press before it plays through the processor (on its cover, or on
# the dead page's last picture): a press that plays nothing is made again. The key stays down.
press_key_on_new_page() {
    for _ in 1 2 3; do
        hold_page_key "$1" && return 0
    done
    return 1
}

# The pitch in Hz of what the held key plays once it sounds: a second of it, recorded into NAME.wav.
held_key_pitch() {
    local file="$rig_dir/$1.wav"
    rig_record 1 "$file" || fail "the recording failed"
    rig_measure "$file" sound --pitch | grep -o 'pitch_hz=[0-9.]*' | cut -d= -f2
}

# Whether the page draws its pitch wheel turned up to its stop: the wheel's index, a light line, then
# stands at the top of the wheel's window, which is dark while the wheel rests at its middle.
wheel_drawn_up() {
    local shot="$rig_dir/wheel.png" x y x2 y2 lit
    import -window "$window" "$shot" 2> /dev/null || return 1
    read -r x y <<< "$(art_point "$window" 112 484)" || return 1
    read -r x2 y2 <<< "$(art_point "$window" 150 500)" || return 1
    lit=$(convert "$shot" -crop "$((x2 - x))x$((y2 - y))+$x+$y" +repage -colorspace Gray -format "%[fx:maxima > 0.4]" info: 2> /dev/null)
    [ "$lit" = 1 ]
}

# How far apart two pitches are in semitones, whole octaves aside: a sound whose period is measured an
# octave off is still the same note.
semitones_apart() {
    python3 -c 'import math, sys; d = 12 * math.log2(float(sys.argv[2]) / float(sys.argv[1])); print("%.2f" % abs(d - 12 * round(d / 12)))' "$1" "$2"
}

rig_start_server || exit 1
rig_start_program "$program" || exit 1
rig_await_ports || exit 1
window=$(find_window "$rig_program_pid")
helper=$(pgrep -P "$rig_program_pid" -x marivelt-view | head -1)
[ -n "$helper" ] || fail "the program started no web-view helper"

hold_page_key held || fail "a press on the page key played nothing ($(rig_measure "$rig_dir/held.wav"))"
page=$(page_process) || fail "no page process below helper $helper"
crash_page
xdotool mouseup 1
falls_silent released || fail "the note of the crashed page's key still sounds ($(rig_measure "$rig_dir/released.wav"))"
echo "the note of a page key held as its page crashed fell silent"

rig_await new_page_process || fail "WebKit started no new page process after the crash"
press_key_on_new_page again || fail "the page loaded again after the crash plays nothing ($(rig_measure "$rig_dir/again.wav"))"
straight=$(held_key_pitch straight) || exit 1
xdotool mouseup 1
[ -n "$straight" ] || fail "the key's pitch could not be measured ($(rig_measure "$rig_dir/straight.wav" --pitch))"
falls_silent again-released || fail "the key pressed on the new page sounds on after its release"
echo "the page loaded again after the crash plays a key (at $straight Hz) and ends it"

# The wheel is dragged up from its middle and held there.
page=$(page_process) || fail "no page process below helper $helper after the reload"
! wheel_drawn_up || fail "the page draws its pitch wheel up before it was touched"
drag_up "${pitch_wheel[@]}"
rig_await wheel_drawn_up || fail "the page's pitch wheel did not turn up when dragged"
# The page hands its value to the processor on its next frame; a busy machine may delay that frame.
sleep 2
crash_page
xdotool mouseup 1
rig_await new_page_process || fail "WebKit started no new page process after the crash with the wheel held"
press_key_on_new_page after-wheel || fail "the page loaded again after the wheel's crash plays nothing"
after=$(held_key_pitch after-wheel) || exit 1
xdotool mouseup 1
[ -n "$after" ] || fail "the key's pitch could not be measured ($(rig_measure "$rig_dir/after-wheel.wav" --pitch))"
apart=$(semitones_apart "$straight" "$after")
python3 -c 'import sys; sys.exit(float(sys.argv[1]) >= 0.5)' "$apart" ||
    fail "the key plays at $after Hz after its page crashed with the pitch wheel held up, $apart semitones from the $straight Hz it played before"
echo "the pitch wheel held as its page crashed sprang back: the key plays at $after Hz"

rig_stop_program TERM || exit 1
saved=$(python3 "$rig_here/juce_state.py" show "$rig_settings" | grep -o 'id="pitchWheel" value="[^"]*"')
[[ "$saved" =~ value=\"-?0(\.0*)?\" ]] || fail "the program saved the pitch wheel off its centre: $saved"
echo "the program saved the pitch wheel centred"
