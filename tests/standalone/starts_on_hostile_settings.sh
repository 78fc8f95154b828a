#!/bin/bash
# The standalone program starts on any settings file. Each file here crashed or stalled it at every
# start; now one it cannot read safely is moved to a ".bad" file beside it, named on stderr, and the
# program starts on defaults. A stored state it cannot read is ignored. A settings path that is no
# regular file is left as it is. Needs an X display (the test
# command runs the suite under Xvfb). Usage: starts_on_hostile_settings.sh <program>
set -u
program="$1"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/display.sh"
require_display

use_private_home
settings="$home/.config/$title.settings"
mkdir -p "$home/.config" "$home/cases"

# Small generators rather than fixtures: the deep files are made here.
python3 - "$home/cases" "$here" <<'PYTHON'
import os, sys
sys.path.insert(0, sys.argv[2])
from juce_state import encode_memory_block, state_block

def write(name, text):
    with open(os.path.join(sys.argv[1], name), "w", encoding="utf-8") as out:
        out.write(text)

def settings_with(value):
    return '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n' % value

trick = '<q <!-- " -->>' + "<p>" * 100000
write("bad-deep", "<PROPERTIES>" + "<a>" * 100000)
write("bad-trick", '<PROPERTIES><VALUE name="audioSetup">' + trick)
write("bad-negative-size", settings_with("-1.ABCD"))
write("bad-4GiB-size", settings_with("4294967295.ABCD"))
write("bad-oversized", settings_with("x" * (2 << 20)))
write("good-state-behind-trick", settings_with(encode_memory_block(state_block('<MARIVELT preset="5">' + trick))))
PYTHON

# Starts the program on the settings file in place, waits for its window, and quits it by SIGTERM
# (it saves its settings on the way out). Deadlines in time, not in tries: on a busy machine one look
# for the window takes a second or more.
start_and_quit() {
    HOME="$home" "$program" > "$home/out.log" 2>&1 &
    pid=$!
    local window="" end=$((SECONDS + 60))
    until [ -n "$window" ] || process_gone "$pid" || [ "$SECONDS" -ge "$end" ]; do
        sleep 0.2
        window=$(find_window "$pid")
    done
    [ -n "$window" ] || { echo "$1: no window (within 60 s, or the program ended)" >&2; cat "$home/out.log" >&2; exit 1; }
    kill -TERM "$pid"
    end=$((SECONDS + 60))
    until process_gone "$pid" || [ "$SECONDS" -ge "$end" ]; do sleep 0.2; done
    process_gone "$pid" || { echo "$1: still running 60 s after SIGTERM" >&2; cat "$home/out.log" >&2; exit 1; }
    wait "$pid" || { echo "$1: quit with status $?" >&2; cat "$home/out.log" >&2; exit 1; }
}

for case in "$home"/cases/*; do
    name=$(basename "$case")
    rm -f "$home/.config/"*
    cp "$case" "$settings"
    start_and_quit "$name"
    bad="$settings.bad"
    if [[ $name == bad-* ]]; then
        cmp -s "$case" "$bad" || { echo "$name: the file was not moved to $bad unchanged" >&2; exit 1; }
        grep -qF "$bad" "$home/out.log" || { echo "$name: stderr does not name $bad" >&2; cat "$home/out.log" >&2; exit 1; }
    elif [ -e "$bad" ]; then
        echo "$name: a file the program can read was moved aside" >&2
        exit 1
    fi
    python3 "$here/juce_state.py" show "$settings" | grep -q 'preset="27"' || { echo "$name: did not start on defaults" >&2; exit 1; }
    echo "$name: started on defaults"
done

# A link to /dev/null keeps no settings: such a path, a folder, a FIFO or a link to itself, stays as it
# is. The program starts on defaults without reading it, says so once, and its save at quit fails on it.
for kind in link-to-dev-null folder fifo link-loop; do
    rm -rf "$home/.config/"*
    save_failure="not a regular file"
    case $kind in
        link-to-dev-null) ln -s /dev/null "$settings" ;;
        folder) mkdir "$settings" ;;
        fifo) mkfifo "$settings" ;;
        link-loop) ln -s "$(basename "$settings")" "$settings"; save_failure="could not follow its symbolic links" ;;
    esac
    before=$(stat -c '%F %N' "$settings")
    start_and_quit "$kind"
    after=$(stat -c '%F %N' "$settings" 2>&1)
    [ "$after" = "$before" ] || { echo "$kind: the settings path was $before, now $after" >&2; cat "$home/out.log" >&2; exit 1; }
    [ "$(ls -A "$home/.config")" = "$(basename "$settings")" ] || { echo "$kind: more than the settings path in the folder" >&2; ls -lA "$home/.config" >&2; exit 1; }
    [ "$(grep -c 'is no regular file; starting on defaults without reading it' "$home/out.log")" = 1 ] \
        || { echo "$kind: stderr does not say once that the path is left alone" >&2; cat "$home/out.log" >&2; exit 1; }
    grep -qF "could not be saved ($save_failure)" "$home/out.log" || { echo "$kind: stderr does not say the save failed" >&2; cat "$home/out.log" >&2; exit 1; }
    echo "$kind: left as it is, started on defaults"
done
