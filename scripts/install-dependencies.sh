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

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # apt's -qq does not quiet dpkg: thousands of lines on a new machine go to a log instead.
    log="$(mktemp "${TMPDIR:-/tmp}/marivelt-install.XXXXXX.log")"
    echo "installing with their dependencies: ${missing[*]}"
    echo "  (a first install takes several minutes; the package manager's output goes to $log)"
    # Another install may hold the package manager's lock: wait for it.
    if ! { $sudo apt-get -o DPkg::Lock::Timeout=600 update &&
           DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${missing[@]}"; } \
         > "$log" 2>&1; then
        echo "the install failed; the end of $log:" >&2
        tail -n 30 "$log" >&2
        exit 1
    fi
    grep -m1 'newly installed' "$log" || true
fi

"$root/tests/page/install.sh"
