# Plays a note from the program's web editor on the JACK rig: source it after jack_rig.sh. The caller
# sets window (the program's window) and defines fail MESSAGE.
#
#   pointer_to X Y        moves the pointer to a point of the face's art plane (2048 x 765)
#   note_peak NAME        holds the page key C4 down while it records a second into NAME.wav, and
#                         prints the recording's peak in dBFS; fails when no press plays (from a
#                         command substitution, the caller ends the test on its status)

# The art-plane point of design 3's white key C4 (note 60), in its lower half.
key=(696 611)

pointer_to() {
    local x y
    read -r x y <<< "$(art_point "$window" "$1" "$2")"
    xdotool mousemove --window "$window" "$x" "$y"
}
peak_of() { rig_measure "$1" | grep -o 'peak_dbfs=[-0-9.inf]*' | cut -d= -f2; }

# Holds the key down, records a second and lets go; the page answers only once its bridge has had the
# processor's first answer, so the first presses may fall on a face that plays on its own.
note_peak() {
    local file="$rig_dir/$1.wav" attempt
    for attempt in $(seq 1 15); do
        pointer_to "${key[@]}"
        xdotool mousedown 1
        sleep 0.3
        rig_record 1 "$file" || { xdotool mouseup 1; exit 1; }
        xdotool mouseup 1
        if rig_measure "$file" sound > /dev/null; then
            peak_of "$file"
            return 0
        fi
        sleep 1
    done
    fail "a press on the page key played nothing ($(rig_measure "$file"))"
}
