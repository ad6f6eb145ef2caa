#!/usr/bin/env bash
# Runs the demonstration: installs what it needs, builds, creates the demo
# installation in demo/ and runs it (in a window when a display is there,
# headless otherwise, leaving demo.gif and demo-last.png).
# Usage: scripts/demo.sh [menus|stock] [extra host options...]
set -euo pipefail
cd "$(dirname "$0")/.."
tour="${1:-menus}"
shift || true
scripts/install-deps.sh
scripts/build.sh
build/bin/storedoc-install demo --tour "$tour"
out="$PWD"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/storedoc --dir demo --record "$out/demo.gif" --screenshot "$out/demo-last.png" "$@"
else
  build/bin/storedoc --dir demo --headless --virtual-clock --record "$out/demo.gif" \
    --screenshot "$out/demo-last.png" "$@"
fi
