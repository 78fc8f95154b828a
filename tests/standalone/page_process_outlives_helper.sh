#!/bin/bash
# WebKit's page process outlives a helper that dies under its page without a memory error: WebKit
# drops the page, and with it the page's link to the editor, before the document's last handlers
# (blur, pagehide) have posted. The page's extension is built with AddressSanitizer, and its runtime
# goes into every process of the program; the helper is stopped and the program ended, so that the
# program kills the helper as a user's quit with a frozen helper does. Needs an X display with a window
# manager; no JACK server.
# Usage: page_process_outlives_helper.sh <standalone program> <checked page extension> <sanitizer runtime>
set -u
program="$1"
checked_extension="$2"
sanitizer_runtime="$3"
source "$(dirname "$0")/jack_rig.sh"
source "$(dirname "$0")/rig_page_key.sh"

# The program starts the helper beside it, and the helper loads the extension in the folder beside it.
stage="$rig_dir/stage"
mkdir -p "$stage/marivelt-view-extension"
cp "$program" "$(dirname "$program")/marivelt-view" "$stage/"
cp "$checked_extension" "$stage/marivelt-view-extension/marivelt-page-link.so"
reports="$rig_dir/sanitizer"

rig_start_program "$stage/$(basename "$program")" LD_PRELOAD="$sanitizer_runtime" \
    ASAN_OPTIONS="detect_leaks=0:alloc_dealloc_mismatch=0:log_path=$reports" || exit 1
window=$(find_window "$rig_program_pid")
helper=$(pgrep -P "$rig_program_pid" -x marivelt-view | head -1)
[ -n "$helper" ] || fail "the program started no web-view helper"
await_page
page=$(page_process) || fail "no page process below helper $helper"
# Left behind by a failure, it is ended with the rig.
rig_track "$page"
# Else the test would pass on a page process that runs no checked code.
grep -q "$stage/marivelt-view-extension/marivelt-page-link.so" "/proc/$page/maps" ||
    fail "the page process did not load the checked extension"
grep -q "$(basename "$sanitizer_runtime")" "/proc/$page/maps" || fail "the page process runs without the sanitizer's runtime"

kill -STOP "$helper"
rig_stop_program TERM || fail "the program did not quit with its helper stopped"
rig_ours "$helper" && kill -CONT "$helper"
# The page process is no child of the test's: it is watched until it has gone.
rig_await rig_gone "$page" || fail "page process $page still runs 60 s after its helper died"

if compgen -G "$reports.*" > /dev/null; then
    head -n 40 "$reports".* >&2
    fail "a memory error in the program's processes as the helper died under the page (above)"
fi
echo "the page process ended without a memory error when its helper died under the page"
