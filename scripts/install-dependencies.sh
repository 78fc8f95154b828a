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
    echo "installing: ${missing[*]}"
    # Another install may hold the package manager's lock: wait for it.
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

"$root/tests/page/install.sh"
