#!/bin/bash
# Runs the round-trip probe (tests/editor_web/roundtrip) with a private home folder, so that the
# page's local storage starts empty. Needs an X display with a window manager.
# Usage: web_editor_round_trip.sh <probe> <helper program> <test page folder> [<screenshot folder>]
set -u
if [ -z "${DISPLAY:-}" ]; then
    echo "no DISPLAY: run the suite through the README's test command" >&2
    exit 1
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
HOME="$home" "$@"
