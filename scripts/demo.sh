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
# Only the program and the installer (with the glyph file it copies), not the tests.
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target storedoc storedoc-install
build/bin/storedoc-install demo --tour "$tour"
out="$PWD"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec build/bin/storedoc --dir demo --record "$out/demo.gif" --screenshot "$out/demo-last.png" "$@"
else
  build/bin/storedoc --dir demo --headless --virtual-clock --record "$out/demo.gif" \
    --screenshot "$out/demo-last.png" "$@"
fi
