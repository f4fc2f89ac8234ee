#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the notebook viewer on the demo notebook.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
exec "$root/build/bin/Vedudozo"
