#!/bin/bash
# Copies the five embedded fonts (three Archivo instances, IBM Plex Mono Regular, Instrument Serif Regular)
# and their OFL licences
# from their pinned npm packages into resources/fonts/, under the names the editors compile in, and
# records their checksums. Run by hand when a pin changes; the build uses the vendored copies.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fonts="$root/resources/fonts"

fetch() { # package version integrity -> unpacked into $work/<name>
    local package="$1" version="$2" integrity="$3" name="${1##*/}"
    (cd "$work" && npm pack --silent "$package@$version" > /dev/null)
    local tarball="$work/expo-google-fonts-$name-$version.tgz"
    local actual
    actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
    if [ "$actual" != "$integrity" ]; then
        echo "integrity mismatch for $package@$version: $actual" >&2
        exit 1
    fi
    mkdir -p "$work/$name"
    tar -xzf "$tarball" -C "$work/$name"
}

fetch @expo-google-fonts/archivo 0.4.2 \
    "sha512-FLhI4/ZVIFSHHxx15Z7Rr4QX/4ZrJozEebBEFSdHSRRwULGCuSIpbb3dz56Hslux6LZEnJ1mVpZ6CyVpUzLwIg=="
fetch @expo-google-fonts/ibm-plex-mono 0.4.1 \
    "sha512-/yYz1mPZq8Nd4tSiH0SBDPEdJUqiOGBwVgSrQvLuw7SPh6C7ezBzmi6eFyHY4QaQwjHDmOLSBKsxzq8ZDFXVAg=="
fetch @expo-google-fonts/instrument-serif 0.4.1 \
    "sha512-1CgCrLbTSgE7RV8ZrTT7i06UAyNQDBrhxQuxkReNnfq5yvUhTmvpOK17grlEsXG5p04lJ1ZXGiIjPeHo6X0sXg=="

mkdir -p "$fonts"
cp "$work/archivo/package/800ExtraBold/Archivo_800ExtraBold.ttf" "$fonts/Archivo-Wordmark.ttf"
cp "$work/archivo/package/600SemiBold/Archivo_600SemiBold.ttf" "$fonts/Archivo-Label.ttf"
cp "$work/archivo/package/500Medium/Archivo_500Medium.ttf" "$fonts/Archivo-Value.ttf"
cp "$work/ibm-plex-mono/package/400Regular/IBMPlexMono_400Regular.ttf" "$fonts/IBMPlexMono-Regular.ttf"
cp "$work/instrument-serif/package/400Regular/InstrumentSerif_400Regular.ttf" "$fonts/InstrumentSerif-Regular.ttf"
cp "$work/archivo/package/LICENSE_FONT" "$fonts/OFL-Archivo.txt"
cp "$work/ibm-plex-mono/package/LICENSE_FONT" "$fonts/OFL-IBMPlexMono.txt"
cp "$work/instrument-serif/package/LICENSE_FONT" "$fonts/OFL-InstrumentSerif.txt"
(cd "$fonts" && sha256sum ./*.ttf > SHA256SUMS)
echo "resources/fonts/ now holds Archivo (@expo-google-fonts/archivo 0.4.2), IBM Plex Mono (@expo-google-fonts/ibm-plex-mono 0.4.1) and Instrument Serif (@expo-google-fonts/instrument-serif 0.4.1), OFL-1.1"
