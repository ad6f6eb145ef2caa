#!/usr/bin/env bash
# The program as installed, away from the source tree: a build installed into
# a fresh prefix (cmake --install), or a Debian package unpacked into one, then
# an installation made by the installed installer and the menus tour run from it.
#   scripts/installed-tour.sh BUILD_DIR | PACKAGE.deb
set -euo pipefail
what=${1:?usage: scripts/installed-tour.sh BUILD_DIR | PACKAGE.deb}
work=$(mktemp -d "${TMPDIR:-/tmp}/storedoc-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
case "$what" in
  *.deb)
    dpkg-deb -x "$what" "$work/root"
    prefix="$work/root/usr"
    ;;
  *)
    cmake --install "$what" --prefix "$work/prefix" >/dev/null
    prefix="$work/prefix"
    ;;
esac
# Moved after installing: the programs find their data beside themselves.
mv "$prefix" "$work/moved"
prefix="$work/moved"
for f in bin/storedoc bin/storedoc-install bin/storedoc-table share/storedoc/DOT share/storedoc/tours/menus.txt \
    share/storedoc/help/SWHELP.DOC; do
  [ -e "$prefix/$f" ] || { echo "installed-tour: $f is not installed" >&2; exit 1; }
done
# A tour only the installed data holds: the installer read its data there,
# not in a source tree.
cp "$prefix/share/storedoc/tours/menus.txt" "$prefix/share/storedoc/tours/installed-only.txt"
"$prefix/bin/storedoc-install" "$work/inst" --tour installed-only >/dev/null
"$prefix/bin/storedoc" --dir "$work/inst" --headless --virtual-clock --date 2026-12-22 --stop-after-script \
  --screenshot "$work/last.png" 2>"$work/said.txt" || { cat "$work/said.txt" >&2; exit 1; }
[ -s "$work/last.png" ] || { echo "installed-tour: the tour left no screen" >&2; exit 1; }
"$prefix/bin/storedoc-table" check "$work/inst" 2026-12-22 >/dev/null
echo "installed-tour: the menus tour ran from $what"
