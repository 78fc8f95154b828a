#!/bin/bash
# The standalone program on JACK follows its server, on the JACK rig: started before the server, it
# prints none of libjack's messages while it looks for one and plays into the server once it runs; when
# the server stops and starts again, it plays again with no restart, and keeps its JACK choice. A page
# key plays the note that the recordings measure. Needs an X display with a window manager.
# Usage: follows_jack_server.sh <standalone program>
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

# Anything libjack prints when it finds no server ("Cannot connect to server request channel", ...).
quiet_about_jack() {
    local lines
    lines=$(grep -iE 'jack|server|shm' "$rig_log") && fail "the program printed libjack's messages $1: $lines"
    return 0
}

plays_into_server() {
    rig_await_ports || fail "the program did not open its JACK device $1"
    local channel peak
    for channel in 1 2; do
        jack_lsp -c "$rig_client:out_$channel" | grep -qx "[[:space:]]*system:playback_$channel" \
            || fail "out_$channel is not connected to system:playback_$channel $1: $(jack_lsp -c)"
    done
    peak=$(note_peak "$2") || exit 1
    echo "the program plays into the server $1 (peak $peak dBFS)"
}

rig_start_program "$program" || exit 1
window=$(find_window "$rig_program_pid")
# Longer than the program waits between two looks for its server.
sleep 3
quiet_about_jack "while no server runs"
echo "without a server the program prints nothing of libjack"

rig_start_server || exit 1
plays_into_server "started after it" first

rig_stop_server || exit 1
sleep 3
rig_alive "$rig_program_pid" || fail "the program ended with its server"
rig_start_server || exit 1
plays_into_server "started again" again

rig_stop_program TERM || exit 1
quiet_about_jack "as its server came and went"
grep -q 'deviceType="JACK" audioOutputDeviceName="system"' "$rig_settings" \
    || fail "the program did not keep its JACK choice: $(grep -o '<DEVICESETUP[^>]*' "$rig_settings")"
echo "the program kept its JACK choice"
