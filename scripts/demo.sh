#!/usr/bin/env bash
# Installs the dependencies, builds, and starts the notebook viewer on the demo notebook.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
bin=$root/build/bin
if [ -x "$bin/Vedudozo" ]; then
    exec "$bin/Vedudozo"
fi
# Until the viewer is built, show the demo notebook's recipes on the command line.
if [ -f "$bin/dados/rdg/index.rdg" ]; then
    exec "$bin/pnlm" --data "$bin" list
fi
exec "$bin/pnlm" --data "$root/tests/data/demo" list
