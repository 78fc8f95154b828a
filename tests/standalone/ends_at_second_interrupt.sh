#!/bin/bash
# A second Ctrl-C ends the standalone program at once, while the quit that the first one started still
# waits. On the JACK rig the program's JACK server is stopped (SIGSTOP), so the quit waits for ever as it
# closes its JACK client: after the first SIGINT the program must still run, and a second SIGINT must end
# it by the signal itself. Needs an X display with a window manager.
# Usage: ends_at_second_interrupt.sh <standalone program>
set -u
program="$1"
source "$(dirname "$0")/jack_rig.sh"

fail() {
    echo "$1" >&2
    echo "--- program output:" >&2
    cat "$rig_log" >&2
    exit 1
}

rig_start_server || exit 1
rig_start_program "$program" || exit 1
rig_await_ports || exit 1

kill -STOP "$rig_jackd_pid"
trap 'kill -CONT "$rig_jackd_pid" 2>/dev/null; rig_stop || exit 1' EXIT

kill -INT "$rig_program_pid"
sleep 2
rig_alive "$rig_program_pid" \
    || fail "the first SIGINT's quit did not wait on the stopped server: nothing was left for a second to cut short"
echo "after the first SIGINT the quit waits on the stopped server"

kill -INT "$rig_program_pid"
# At once: the quit it cuts short would wait for ever.
rig_await rig_gone "$rig_program_pid" || fail "the program still runs 60 s after a second SIGINT"
wait "$rig_program_pid"
status=$?
rig_program_pid=""
[ "$status" -eq $((128 + 2)) ] || fail "after a second SIGINT the program ended with status $status, not by the signal"
echo "a second SIGINT ended the program by the signal"
