# Shared by the standalone tests, which need an X display (the test command runs the suite under Xvfb
# with a window manager).
title="Tolvarin Marivelt Zaza"

require_display() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "no DISPLAY: run the suite through the README's test command" >&2
        exit 1
    fi
}

display_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# A private home for the program under test; the program's output goes to "$home/out.log". At exit the
# program and all it started there are ended first, then the home is removed; a process that will not
# end fails the test.
use_private_home() {
    home=$(mktemp -d)
    trap remove_private_home EXIT
}
remove_private_home() {
    local status=$?
    "$display_here/../../scripts/end-processes-in-home.sh" "$home" || status=1
    rm -rf "$home"
    exit "$status"
}

# Ends the test with a message and what the program printed.
fail() {
    echo "$1" >&2
    echo "--- program output:" >&2
    cat "$home/out.log" >&2
    exit 1
}

# Whether process $1 has ended: gone, or a zombie that its parent (or, once that is gone, init) has yet
# to reap.
process_gone() { local state; state=$(ps -o stat= -p "$1" 2>/dev/null); [ -z "$state" ] || [ "${state:0:1}" = Z ]; }

# The id of the visible window of the program with process id $1, or nothing. Found by its title alone,
# the window may be another run's that the display has yet to destroy: read a moment later it fails as
# BadWindow. A search walks every window of the display and gives up at one destroyed under it (the web
# view's helper makes and drops windows as it starts), so an empty answer is asked again.
find_window() {
    local attempt found=""
    for attempt in 1 2 3; do
        found=$(xdotool search --all --onlyvisible --pid "$1" --name "^${title}\$" 2>/dev/null | head -n 1)
        [ -n "$found" ] && break
    done
    echo "$found"
}

# Where a point of the face's art plane (2048 x 765) lies in window $1, as "x y" in the window's pixels:
# the face spans the editor's width and stands at the bottom of the window, under its own title bar.
# Fails when the window cannot be read.
art_point() {
    local WIDTH HEIGHT X Y SCREEN WINDOW geometry
    geometry=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    eval "$geometry"
    art_in_window "$WIDTH" "$HEIGHT" "$2" "$3"
}
art_in_window() { echo "$(($3 * $1 / 2048)) $(($2 - $1 * 765 / 2048 + $4 * $1 / 2048))"; }

# The mean colours (#RRGGBB, one a line) of 9 x 9 patches around art-plane points of window $1, given
# as x y pairs after it, all read from one capture: on a busy machine every program started for a look
# at the screen costs a second or more.
art_colours() {
    local window="$1" WIDTH HEIGHT X Y SCREEN WINDOW geometry crops=() x y
    geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || return 1
    eval "$geometry"
    shift
    while [ $# -ge 2 ]; do
        read -r x y <<< "$(art_in_window "$WIDTH" "$HEIGHT" "$1" "$2")"
        crops+=("(" -clone 0 -crop "9x9+$((x - 4))+$((y - 4))" +repage -scale "1x1!" ")")
        shift 2
    done
    import -window "$window" miff:- 2>/dev/null | convert - "${crops[@]}" -delete 0 -depth 8 txt:- 2>/dev/null |
        grep -o '#[0-9A-F]\{6\}'
}
