#!/bin/bash
# The standalone program on JACK, end to end, on a private server with the dummy driver: with its JACK
# setting and no server it still opens its window and keeps the setting; with the server it plays
# into "system", its output records as finite silence while no note plays, and SIGTERM ends it without
# leaving its JACK client behind. Needs an X display (the test command runs the suite under Xvfb).
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"

fail() { echo "$1" >&2; exit 1; }

# JACK is loaded at run time, so the program also starts where it is not installed.
readelf -d "$program" | grep -q 'NEEDED.*libjack' && fail "the program links libjack"

rig_start_program "$program" || exit 1
echo "without a JACK server the window opens"
rig_stop_program TERM || exit 1
grep -q 'deviceType="JACK"' "$rig_settings" || fail "starting without a server lost the JACK setting"

rig_start_server || exit 1
rig_start_program "$program" || exit 1
rig_await_ports || exit 1
for channel in 1 2; do
    jack_lsp -c "$rig_client:out_$channel" | grep -qx "[[:space:]]*system:playback_$channel" \
        || fail "out_$channel is not connected to system:playback_$channel: $(jack_lsp -c)"
done
echo "the program's ports are on the server and connected"

rig_record 2 "$rig_dir/idle.wav" || exit 1
rig_measure "$rig_dir/idle.wav" silent || exit 1

rig_stop_program TERM || exit 1
echo "the program quit on SIGTERM and left no JACK client"
