#!/bin/bash
# Runs the round-trip probe (tests/editor_web/roundtrip) with a private home folder, so that the
# page's local storage starts empty. Needs an X display with a window manager.
# Usage: web_editor_round_trip.sh <probe> <helper program> <test page folder> [<screenshot folder>]
set -u
source "$(dirname "$0")/display.sh"
require_display
use_private_home
HOME="$home" "$@"
