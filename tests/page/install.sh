#!/bin/bash
# Installs the page tests' node packages exactly as the lock file pins them, from the npm registry;
# nothing when the installed set already matches the lock file. No browser is downloaded: the tests
# run Debian's chromium.
set -euo pipefail
cd "$(dirname "$0")"

stamp=node_modules/.installed-lock.json
if cmp -s package-lock.json "$stamp"; then
    exit 0
fi
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
cp package-lock.json "$stamp"
