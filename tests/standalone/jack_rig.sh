# The JACK rig: plays the standalone program into a private JACK server that runs the dummy driver (no
# sound card, no real-time rights) and records what it plays. Source it from a test script, which needs
# an X display (the suite's test command gives one) and should hold ctest's "display" resource lock:
#
#   source tests/standalone/jack_rig.sh
#   rig_start_server                  starts jackd under a name of its own (48 kHz, periods of 1024)
#   rig_stop_server                   stops jackd as its user would (SIGTERM) and waits for it to end
#   rig_start_program PROGRAM [NAME=VALUE...]
#                                     starts PROGRAM with the rig's home folder (and the variables given)
#                                     and waits for its window; the first start writes a settings file
#                                     that selects JACK (output "system"), later starts keep what the
#                                     program saved; with no server the program starts without a device
#   rig_await_ports                   waits until the program's output ports are on the server
#   rig_record SECONDS FILE           records the program's output ports into a 32-bit float WAV file
#                                     (MariveltJackRecorder, which holds the whole take in memory and
#                                     writes only a full one); a take the server did not deliver in full
#                                     is recorded again, twice at most
#   rig_measure FILE [silent|sound]   prints length, peak and non-finite samples (wav_measure.py); fails on
#                                     a non-finite sample, a short recording or a broken expectation
#   rig_stop_program [SIGNAL|close]   quits the program (SIGTERM unless told otherwise, or by closing its
#                                     window) and waits for it; fails if it hangs or leaves a JACK client
#                                     behind
#   rig_stop                          ends whatever the rig started and removes its folder; fails if a
#                                     process of the program's will not end
#
# Every function returns non-zero with a message on stderr when something fails. Sourcing sets traps
# that call rig_stop when the script exits or is interrupted (a script that sets its own EXIT trap must
# call rig_stop from it, and fail when it fails), and starts a watchdog that ends the rig's processes
# should the script be killed outright.
# Variables for the caller: rig_dir (private folder), rig_home (the program's HOME), rig_settings,
# rig_server (JACK server name, exported as JACK_DEFAULT_SERVER), rig_client (the program's JACK client
# name), rig_program_pid, rig_log (the program's output). MARIVELT_JACK_RECORDER names the recorder when it
# is not in the source tree's build folder.

rig_here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$rig_here/display.sh"

rig_dir=$(mktemp -d -t marivelt-jack-rig.XXXXXX)
rig_home="$rig_dir/home"
rig_settings="$rig_home/.config/$title.settings"
rig_server="marivelt-rig-$$-${rig_dir##*.}"
rig_client="$title"
rig_log="$rig_dir/program.log"
rig_program_pid=""
rig_jackd_pid=""
rig_recorder="${MARIVELT_JACK_RECORDER:-$rig_here/../../build/tests/MariveltJackRecorder}"
mkdir -p "$rig_home/.config"

export JACK_DEFAULT_SERVER="$rig_server" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1

# Runs a command until it succeeds, for up to 60 s: a deadline in time, not in tries, since on a busy
# machine one try (a look for a window, a list of the server's ports) takes a second or more.
rig_await() {
    local end=$((SECONDS + 60))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.2
    done
}

rig_alive() { [ -n "$1" ] && kill -0 "$1" 2>/dev/null; }
rig_gone() { ! rig_alive "$1"; }

# Whether a process is one of the rig's: they all carry its server name, so a process id that was
# freed and given to another process is left alone.
rig_ours() { tr '\0' '\n' 2>/dev/null < "/proc/$1/environ" | grep -qxF "JACK_DEFAULT_SERVER=$rig_server"; }

# Ends a process of the rig and everything it started (the program's web-view helper), politely first.
rig_end_tree() {
    local pid="$1" child
    rig_alive "$pid" && rig_ours "$pid" || return 0
    local children
    children=$(pgrep -P "$pid")
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 1 30); do rig_alive "$pid" || break; sleep 0.1; done
    rig_alive "$pid" && kill -KILL "$pid" 2>/dev/null
    for child in $children; do rig_end_tree "$child"; done
    return 0
}

# Records a started process for the watchdog.
rig_track() { echo "$1" >> "$rig_dir/pids"; }

rig_start_server() {
    jackd --name "$rig_server" --no-realtime -d dummy --rate 48000 --period 1024 > "$rig_dir/jackd.log" 2>&1 &
    rig_jackd_pid=$!
    rig_track "$rig_jackd_pid"
    if ! rig_await jack_lsp > /dev/null 2>&1; then
        echo "jackd \"$rig_server\" did not start:" >&2
        cat "$rig_dir/jackd.log" >&2
        return 1
    fi
}

rig_stop_server() {
    kill -TERM "$rig_jackd_pid" 2>/dev/null
    if ! rig_await rig_gone "$rig_jackd_pid"; then
        echo "jackd \"$rig_server\" did not stop on SIGTERM" >&2
        return 1
    fi
    wait "$rig_jackd_pid" 2>/dev/null
    rig_jackd_pid=""
}

rig_window_shown() { rig_alive "$rig_program_pid" && [ -n "$(find_window "$rig_program_pid")" ]; }

rig_start_program() {
    local program="$1"
    require_display
    if [ ! -f "$rig_settings" ]; then
        cat > "$rig_settings" << 'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""/>
  </VALUE>
</PROPERTIES>
SETTINGS
    fi
    HOME="$rig_home" env "${@:2}" "$program" > "$rig_log" 2>&1 &
    rig_program_pid=$!
    rig_track "$rig_program_pid"
    if ! rig_await rig_window_shown; then
        rig_alive "$rig_program_pid" && echo "no window \"$title\" after 60 s" >&2 || echo "the program exited early" >&2
        cat "$rig_log" >&2
        return 1
    fi
}

# The program's ports on the server, one per line.
rig_program_ports() { jack_lsp 2>/dev/null | grep -F "$rig_client:"; }

rig_await_ports() {
    if ! rig_await rig_program_ports > /dev/null; then
        echo "no ports of \"$rig_client\" on the server; it has:" >&2
        jack_lsp >&2
        cat "$rig_log" >&2
        return 1
    fi
}

rig_record() {
    local seconds="$1" file="$2" ports=() take recorder
    [ -x "$rig_recorder" ] || { echo "no recorder at $rig_recorder: build first, or set MARIVELT_JACK_RECORDER" >&2; return 1; }
    # One look at the server can come back empty on a busy machine: look until the deadline.
    mapfile -t ports < <(rig_await rig_program_ports | grep -F ":out_")
    [ ${#ports[@]} -gt 0 ] || { echo "the program has no output ports to record" >&2; return 1; }
    for take in 1 2 3; do
        rm -f "$file"
        timeout "$((seconds + 40))" "$rig_recorder" "$file" "$seconds" "${ports[@]}" > "$rig_dir/recorder.log" 2>&1 &
        recorder=$!
        rig_track "$recorder"
        wait "$recorder" && return 0
        echo "take $take of $seconds s failed, $( (( take < 3 )) && echo "recording again" || echo "giving up"):" >&2
        cat "$rig_dir/recorder.log" >&2
    done
    return 1
}

rig_measure() { python3 "$rig_here/wav_measure.py" "$@"; }

rig_stop_program() {
    local way="${1:-TERM}"
    if [ "$way" = close ]; then
        wmctrl -i -c "$(find_window "$rig_program_pid")"
        way="the window's close"
    else
        kill -s "$way" "$rig_program_pid" 2>/dev/null
        way="SIG$way"
    fi
    if ! rig_await rig_gone "$rig_program_pid"; then
        echo "the program did not quit within 60 s of $way" >&2
        return 1
    fi
    wait "$rig_program_pid" 2>/dev/null
    local status=$?
    rig_program_pid=""
    [ "$status" -eq 0 ] || { echo "the program quit with status $status on $way" >&2; cat "$rig_log" >&2; return 1; }
    if rig_alive "$rig_jackd_pid" && rig_program_ports > /dev/null; then
        echo "the program left its JACK client behind" >&2
        return 1
    fi
}

rig_stop() {
    [ -d "$rig_dir" ] || return 0
    kill -KILL "$rig_watchdog_pid" 2>/dev/null
    local pid
    # Latest first: the program and the recorder before the server.
    [ -f "$rig_dir/pids" ] && for pid in $(tac "$rig_dir/pids"); do rig_end_tree "$pid"; done
    # A server ended by force leaves its sockets and semaphores.
    rm -f /dev/shm/jack_"$rig_server"_* /dev/shm/jack_sem.*_"$rig_server"_*
    # A process whose parent ended before its tree was walked is found by its home: WebKit's, still
    # writing the page's storage, would bring the folder back.
    local ended=0
    "$rig_here/../../scripts/end-processes-in-home.sh" "$rig_home" || ended=1
    rm -rf "$rig_dir"
    return "$ended"
}

# Should the test script be killed outright (no trap runs), this ends what the rig started.
rig_watchdog_pid=""
(
    trap '' INT TERM
    while kill -0 $$ 2>/dev/null && [ -d "$rig_dir" ]; do sleep 1; done
    rig_stop
) > /dev/null 2>&1 &
rig_watchdog_pid=$!
disown "$rig_watchdog_pid"

trap 'rig_stop || exit 1' EXIT
trap 'rig_stop; exit 130' INT
trap 'rig_stop; exit 143' TERM
