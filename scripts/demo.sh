#!/usr/bin/env bash
# Runs the demonstration: installs what it needs, builds, creates the demo
# installation in demo/ and runs it (in a window when a display is there,
# headless otherwise, leaving demo.gif and demo-last.png).
# Usage: scripts/demo.sh [menus|stock|maintenance|yearend|...|all] [extra host options...]
# "all" runs every tour of data/tours in turn on one installation, the menus
# first and the year-end tour last (its reorganisations change the stock), each leaving its own demo-NAME.gif and demo-NAME-last.png.
set -euo pipefail
cd "$(dirname "$0")/.."
tour="${1:-menus}"
shift || true
scripts/install-deps.sh demo
# Only the program and the installer (with the glyph file it copies), not the tests.
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs" --target storedoc storedoc-install storedoc-keyscript
out="$PWD"

# Runs the installation's script, recording into $out/NAME.gif and NAME-last.png.
run_tour() {
  local name="$1"
  shift
  local keys=()
  if [ -f demo/OPERATOR.TUR ]; then keys=(--operator-keys "$out/demo/OPERATOR.TUR"); fi
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    build/bin/storedoc --dir demo --record "$out/$name.gif" --screenshot "$out/$name-last.png" "${keys[@]}" "$@"
  else
    build/bin/storedoc --dir demo --headless --virtual-clock --record "$out/$name.gif" \
      --screenshot "$out/$name-last.png" "${keys[@]}" "$@"
  fi
}

if [ "$tour" = all ]; then
  build/bin/storedoc-install demo --tour menus --replace
  for name in menus $(ls data/tours/*.txt | xargs -n1 basename | sed 's/\.txt$//' | grep -vx 'menus\|yearend') yearend; do
    echo "tour $name"
    build/bin/storedoc-keyscript compile "data/tours/$name.txt" demo/STOREDOC.TUR >/dev/null
    rm -f demo/OPERATOR.TUR
    if [ -f "data/tours/$name.keys" ]; then
      build/bin/storedoc-keyscript compile "data/tours/$name.keys" demo/OPERATOR.TUR >/dev/null
    fi
    run_tour "demo-$name" "$@"
  done
else
  build/bin/storedoc-install demo --tour "$tour" --replace
  run_tour demo "$@"
fi
