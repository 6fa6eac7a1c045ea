#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: apt-get runs only when
# a package is missing, through sudo when not root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest
  # clang and its libFuzzer runtime for the fuzz stage of scripts/test.sh
  clang libclang-rt-14-dev
  # the window program: Qt 6 Widgets and the fixed-pitch Japanese face of its cells
  qt6-base-dev fonts-ipafont-gothic
  # its end-to-end tests: a virtual X server, a window manager for focus, keys and the clipboard
  xvfb openbox xdotool xclip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
