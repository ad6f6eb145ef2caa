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
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
