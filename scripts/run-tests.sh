#!/bin/bash
# Sets up, builds and runs every test. GUI tests get their own virtual display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"

# Programs under test write caches and settings into HOME: keep the user's own untouched. Whatever
# they left running there ends before the folder goes.
test_home="$(mktemp -d)"
trap 'status=$?; "$root/scripts/end-processes-in-home.sh" "$test_home" || status=1; rm -rf "$test_home"; exit "$status"' EXIT

HOME="$test_home" xvfb-run -a -s "-screen 0 1280x800x24" \
    "$root/scripts/with-window-manager.sh" ctest --test-dir "$root/build" --output-on-failure -j"$(nproc)"
