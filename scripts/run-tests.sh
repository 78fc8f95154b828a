#!/bin/bash
# Sets up, builds and runs every test. GUI tests get their own virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"

# Programs under test write caches and settings into HOME: keep the user's own untouched.
test_home="$(mktemp -d)"
trap 'rm -rf "$test_home"' EXIT
export HOME="$test_home"

xvfb-run -a -s "-screen 0 1280x800x24" \
    sh -c 'openbox > /dev/null 2>&1 &
           # A window made before the window manager is up can name atoms that do not exist yet.
           for i in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
           exec ctest --test-dir "$0/build" --output-on-failure -j"$(nproc)"' "$root"
