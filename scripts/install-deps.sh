#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
#   scripts/install-deps.sh demo    what building and running the program needs
#   scripts/install-deps.sh [tests] that and what the tests need besides (the X
#                                   server for the window tests, AFL++ with its
#                                   compilers, PostgreSQL's server, PDF tools)
# The postgresql package on a machine with systemd also starts a cluster of the
# system on port 5432; the tests use their own throwaway clusters and never it.
set -euo pipefail
build=(
  build-essential cmake pkg-config
  libgtest-dev libsqlite3-dev libsdl2-dev libpng-dev libgif-dev zlib1g-dev
  unifont console-setup-linux
  libcairo2-dev libpango1.0-dev fonts-wqy-zenhei
  libpq-dev libssl-dev
)
tests=(
  sqlite3 clang-format
  xvfb x11-apps libxtst6
  poppler-utils
  afl++
  postgresql
  nftables iproute2
  libboost-dev libsodium-dev chromium chromium-driver python3-selenium
)
case "${1:-tests}" in
  demo) packages=("${build[@]}") ;;
  tests) packages=("${build[@]}" "${tests[@]}") ;;
  -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
  *) echo "usage: scripts/install-deps.sh [demo|tests]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
# Installing needs root: as root directly, else through sudo; without either,
# say what to run and stop.
as_root=()
what_to_run_as_root() {
  echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
  echo "install-deps: installing them needs root; as root, run:" >&2
  echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}" >&2
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || what_to_run_as_root
  # sudo may be there without being ours to use (not in the sudoers file, no
  # terminal for the password): the same guidance then.
  sudo -v || what_to_run_as_root
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
# env carries the setting past sudo, so that no package (keyboard-configuration)
# stops to ask a question.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
