# Shared by the standalone tests, which need an X display (the test command runs the suite under Xvfb
# with a window manager).
title="Tolvarin Marivelt Zaza"

require_display() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "no DISPLAY: run the suite through the README's test command" >&2
        exit 1
    fi
}

# The id of the program's visible window, or nothing.
find_window() {
    xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1
}

# Where a point of the face's art plane (2048 x 765) lies in window $1, as "x y" in the window's pixels:
# the face spans the editor's width and stands at the bottom of the window, under its own title bar.
art_point() {
    local WIDTH HEIGHT X Y SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    echo "$(($2 * WIDTH / 2048)) $((HEIGHT - WIDTH * 765 / 2048 + $3 * WIDTH / 2048))"
}
