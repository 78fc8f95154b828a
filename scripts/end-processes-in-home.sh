#!/bin/bash
# Ends every process that runs with the given folder as its home and waits until none is left, so that
# the folder can be removed for good: a program under test killed outright leaves its web-view helper,
# which closes its page and has WebKit write the page's storage into the home a moment later, and a
# folder removed meanwhile came back. Fails, naming what is left, if any process outlives 30 s of
# SIGKILL. Run it with another home of its own. Usage: end-processes-in-home.sh <folder>
set -u
home="$1"
[ "$HOME" != "$home" ] || { echo "end-processes-in-home.sh: would end itself, running in $home" >&2; exit 2; }

# Told by their environment, so that a process id freed and given to another process is left alone.
processes_in_home() { grep -lzxF "HOME=$home" /proc/[0-9]*/environ 2>/dev/null | cut -d / -f 3; }

end=$((SECONDS + 30))
while left=$(processes_in_home) && [ -n "$left" ]; do
    if [ "$SECONDS" -ge "$end" ]; then
        echo "still running in the home $home 30 s after SIGKILL:" >&2
        ps -o pid=,stat=,args= -p "$(echo $left | tr ' ' ,)" >&2
        exit 1
    fi
    kill -KILL $left 2>/dev/null
    sleep 0.1
done
