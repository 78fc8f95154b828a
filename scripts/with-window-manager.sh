#!/bin/sh
# Runs a command on the current display once a window manager (openbox) is up on it: a window made
# before that can name atoms that do not exist yet, and X ends the program for it.
openbox > /dev/null 2>&1 &
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && break
    sleep 0.1
done
exec "$@"
