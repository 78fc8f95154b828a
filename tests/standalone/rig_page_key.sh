# Plays a note from the program's web editor on the JACK rig: source it after jack_rig.sh. The caller
# sets window (the program's window).
#
#   fail MESSAGE          lets go of the mouse and ends the test with the message and the program's output
#   pointer_to X Y        moves the pointer to a point of the face's art plane (2048 x 765)
#   hold_page_key NAME    waits until the page plays through the processor and holds the page key C4
#                         down with one press until a second recorded into NAME.wav sounds, up to five;
#                         the key stays down, unless the press played nothing: then it is let go and
#                         the function fails
#   note_peak NAME        hold_page_key, then lets go and prints that recording's peak in dBFS; fails
#                         when the press plays nothing (from a command substitution, the caller ends the
#                         test on its status)
#   drag_up X Y           presses at a point of the art plane and drags up from it, a few steps at a
#                         time as a hand moves; the button stays down
#   page_process          prints the process id of WebKit's page process for the page of the helper
#                         whose process id the caller keeps in helper: its child, or a sandbox's child
#                         below it; fails when there is none

# The art-plane point of design 3's white key C4 (note 60), in its lower half.
key=(696 611)
# The middles of design 3's pitch and mod wheels in the art plane, in their slanted bay.
pitch_wheel=(125 543)
mod_wheel=(199 543)
# Where design 3's preset box shows the preset's name (x y w h).
preset_name=(880 180 280 45)

fail() {
    xdotool mouseup 1 2> /dev/null
    echo "$1" >&2
    echo "--- program output:" >&2
    cat "$rig_log" >&2
    exit 1
}

pointer_to() {
    local x y
    read -r x y <<< "$(art_point "$window" "$1" "$2")"
    xdotool mousemove --window "$window" "$x" "$y"
}
peak_of() { rig_measure "$1" | grep -o 'peak_dbfs=[-0-9.inf]*' | cut -d= -f2; }

# The page empties its preset box as it starts and fills it from the processor's first answer, after
# which its keys play through the processor: until then a press falls on its cover or on a face that
# plays on its own. The name is amber lettering.
page_answers() {
    local shot="$rig_dir/page.png" x y x2 y2 amber
    import -window "$window" "$shot" 2> /dev/null || return 1
    read -r x y <<< "$(art_point "$window" "${preset_name[0]}" "${preset_name[1]}")" || return 1
    read -r x2 y2 <<< "$(art_point "$window" $((preset_name[0] + preset_name[2])) $((preset_name[1] + preset_name[3])))" || return 1
    amber=$(convert "$shot" -crop "$((x2 - x))x$((y2 - y))+$x+$y" +repage -depth 8 txt:- 2> /dev/null |
        awk -F'[(),]' 'NR > 1 && $4 - $6 > 100 && $5 - $6 > 50 { n++ } END { print n + 0 }')
    [ "$amber" -ge 20 ]
}

# Waits for the page's answer while the program lives: a loaded machine starts the page in a minute or
# more. Bounded in time, so that a page that never answers ends the test.
await_page() {
    local end=$((SECONDS + 180))
    until page_answers; do
        rig_alive "$rig_program_pid" || fail "the program ended before its page answered"
        [ "$SECONDS" -lt "$end" ] || fail "the page did not show the processor's preset within 180 s"
        sleep 0.2
    done
}

# One press, held while up to five seconds are recorded one by one: the first that sounds counts.
hold_page_key() {
    local file="$rig_dir/$1.wav"
    await_page
    pointer_to "${key[@]}"
    xdotool mousedown 1
    for _ in 1 2 3 4 5; do
        rig_record 1 "$file" || { xdotool mouseup 1; exit 1; }
        rig_measure "$file" sound > /dev/null 2>&1 && return 0
    done
    xdotool mouseup 1
    return 1
}

note_peak() {
    local file="$rig_dir/$1.wav"
    hold_page_key "$1" || fail "a press on the page key played nothing ($(rig_measure "$file"))"
    xdotool mouseup 1
    peak_of "$file"
}

drag_up() {
    pointer_to "$1" "$2"
    xdotool mousedown 1
    for _ in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 0 -25
        sleep 0.05
    done
}

descendants() {
    local child
    for child in $(pgrep -P "$1"); do
        echo "$child"
        descendants "$child"
    done
}

page_process() {
    local pid
    for pid in $(descendants "$helper"); do
        tr '\0' ' ' < "/proc/$pid/cmdline" 2> /dev/null | grep -q WebKitWebProcess && echo "$pid" && return 0
    done
    return 1
}
