#!/bin/bash
# Sets up, builds and starts the standalone program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-dependencies.sh"
"$root/scripts/build.sh"
exec "$root/build/deliverables/MariveltZaza_artefacts/Release/Standalone/Tolvarin Marivelt Zaza" "$@"
