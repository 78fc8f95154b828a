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
