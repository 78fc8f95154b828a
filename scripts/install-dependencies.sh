#!/bin/bash
# Installs the Debian 12 packages the build, the program and the tests need, and the page tests' node
# packages; quick when they are there.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

packages=(
    build-essential cmake ninja-build pkg-config ccache libgtest-dev python3 patch
    juce-modules-source juce-modules-source-data
    xvfb xauth openbox xdotool x11-utils wmctrl
    libgtk-3-dev libwebkit2gtk-4.0-dev libepoxy-dev zip imagemagick
    chromium
    libjack-jackd2-dev jackd2
    libexpat1-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# The page tests run on Debian's node 18 and on any newer one. A node already here, packaged or not,
# is kept: Debian's npm needs Debian's node, so only that node gets it.
if ! command -v node > /dev/null; then
    missing+=(nodejs npm)
elif ! command -v npm > /dev/null; then
    if dpkg-query -S "$(readlink -f "$(command -v node)")" 2>/dev/null | grep -q '^nodejs:'; then
        missing+=(npm)
    else
        echo "$(command -v node) has no npm beside it: install npm for that node, then run this again" >&2
        exit 1
    fi
fi

# Says every 30 s how far the install logged in $1 has come, until its input ends: apt's own
# output goes to the log, and a first install on a machine with busy cores takes a quarter of an hour.
report_progress() {
    local log="$1" started=$SECONDS
    while true; do
        read -r -t 30 && continue
        [ $? -gt 128 ] || return 0
        awk -v elapsed=$((SECONDS - started)) '
            /newly installed/ { total = $1 + $3; installing = 1 }
            installing && /^Get:/ { fetched++ }
            /^Unpacking / { unpacked++ }
            /^Setting up / { set_up++ }
            END {
                printf "  %d:%02d ", elapsed / 60, elapsed % 60
                if (! installing)
                    print "updating the package lists"
                else
                    printf "%d packages to install: %d fetched, %d unpacked, %d set up\n", total, fetched, unpacked, set_up
            }' "$log"
    done
}

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # apt's -qq does not quiet dpkg: thousands of lines on a new machine go to a log instead.
    log="$(mktemp "${TMPDIR:-/tmp}/marivelt-install.XXXXXX.log")"
    echo "installing with their dependencies: ${missing[*]}"
    echo "  (a first install takes several minutes, its progress shown every 30 s; the package manager's output goes to $log)"
    # The reporter ends when this end of its pipe closes: here once apt has ended, or with this script.
    exec {progress}> >(report_progress "$log")
    reporter=$!
    status=0
    # Another install may hold the package manager's lock: wait for it.
    { $sudo apt-get -o DPkg::Lock::Timeout=600 update &&
      DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"; } \
        {progress}>&- > "$log" 2>&1 || status=$?
    exec {progress}>&-
    wait "$reporter" || true
    if [ "$status" -ne 0 ]; then
        echo "the install failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    grep -m1 'newly installed' "$log" || true
fi

"$root/tests/page/install.sh"
