#!/usr/bin/env bash
# Installs the Debian packages the project needs. Safe to run again.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  libgtest-dev libsqlite3-dev sqlite3 libsdl2-dev libpng-dev libgif-dev zlib1g-dev
  unifont console-setup-linux
  xvfb x11-apps libxtst6
  libcairo2-dev libpango1.0-dev fonts-wqy-zenhei poppler-utils
  afl++
  postgresql libpq-dev
  nftables iproute2
  nettle-dev
)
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
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps: installing them needs root; as root, run:" >&2
    echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "installing: ${missing[*]}"
# env carries the setting past sudo, so that no package (keyboard-configuration)
# stops to ask a question.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"
