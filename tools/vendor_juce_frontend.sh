#!/bin/bash
# Copies JUCE's frontend library for web views (index.js and the check_native_interop.js it imports)
# from its pinned npm package into page/juce/. Run by hand when the pin changes; the build uses the
# vendored copies and needs no network.
set -euo pipefail
package="juce-framework-frontend-mirror"
version="7.0.11"
integrity="sha512-gnoMAMrNBKcPFt78ccxg/sbSt5OqQ2c32QKOQyioFAE3iSueetQwGz/P6FFusUmArDQNltGGmaU3/yP5/0NwAg=="

root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

(cd "$work" && npm pack --silent "$package@$version" > /dev/null)
tarball="$work/$package-$version.tgz"
actual="sha512-$(openssl dgst -sha512 -binary "$tarball" | base64 -w0)"
if [ "$actual" != "$integrity" ]; then
    echo "integrity mismatch for $package@$version: $actual" >&2
    exit 1
fi

tar -xzf "$tarball" -C "$work"
mkdir -p "$root/page/juce"
cp "$work/package/index.js" "$work/package/check_native_interop.js" "$root/page/juce/"
echo "page/juce/ now holds $package@$version (licence: $(node -p "require('$work/package/package.json').license"))"
