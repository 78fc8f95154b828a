#!/bin/bash
# A quit lets go of the pitch wheel that the page holds: the page's mod wheel is put up and let go, its
# pitch wheel dragged up and held, and the program ends one of the ways in the table below. The state
# it saves on the way out has the pitch wheel at its centre and the mod wheel where the page put it.
# Needs an X display with a window manager; no JACK server (the program starts without a device).
# Usage: quits_with_wheel_held.sh <standalone program>
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

# How the program ends: a signal, or the window's close; "frozen" stops the web-view helper after the
# bend (the page's button then never comes up) and sends SIGTERM.
ways=(TERM close frozen)

saved_value() { grep -o "id=\"$1\" value=\"[^\"]*\"" <<< "$state" | cut -d'"' -f4; }
is_zero() { [[ "$1" =~ ^-?0(\.0*)?$ ]]; }

for way in "${ways[@]}"; do
    # Each way starts from no settings: what one saved is no help to the next.
    rm -f "$rig_settings"
    rig_start_program "$program" || exit 1
    window=$(find_window "$rig_program_pid")
    helper=$(pgrep -P "$rig_program_pid" -x marivelt-view | head -1)
    [ -n "$helper" ] || fail "the program started no web-view helper"
    await_page

    drag_up "${mod_wheel[@]}"
    xdotool mouseup 1
    drag_up "${pitch_wheel[@]}"
    # The page hands its value to the processor on its next frame; a busy machine may delay that frame.
    # (How the page draws the wheel turned up depends on the window's size: it is not looked at.)
    sleep 2

    if [ "$way" = frozen ]; then
        kill -STOP "$helper"
        rig_stop_program TERM || fail "the program did not quit with its helper stopped"
        # The program ends a helper that does not leave; one left behind must not stay stopped.
        rig_ours "$helper" && kill -CONT "$helper"
    else
        rig_stop_program "$way" || fail "the program did not quit by $way"
    fi
    xdotool mouseup 1

    state=$(python3 "$rig_here/juce_state.py" show "$rig_settings") || fail "no state saved ($way)"
    pitch=$(saved_value pitchWheel)
    mod=$(saved_value modWheel)
    is_zero "$pitch" || fail "quit by $way with the pitch wheel held up, the program saved it at \"$pitch\""
    [ -n "$mod" ] && ! is_zero "$mod" || fail "quit by $way, the program saved the mod wheel that the page put up at \"$mod\""
    echo "quit by $way with the pitch wheel held up: saved centred, and the mod wheel at $mod"
done
