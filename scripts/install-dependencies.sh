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
    chromium nodejs
    libjack-jackd2-dev jackd2
    libexpat1-dev
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
# Some node builds bring npm along; Debian's own node needs its package.
command -v npm > /dev/null || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "installing: ${missing[*]}"
    # Another install may hold the package manager's lock: wait for it.
    $sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

"$root/tests/page/install.sh"
