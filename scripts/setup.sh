#!/usr/bin/env bash
# Installs the Debian packages the debugger needs. Idempotent: apt-get runs only when a package
# is missing, through sudo when not root.
#
#   setup.sh           the run set: what building and running the programs needs
#   setup.sh --tests   the run set and the test set: what scripts/test.sh and its tests need
#
# apt's output goes into build/setup.log; standard error gets one line saying what is being
# installed, and the log when apt fails. Standard output is left to the program that follows.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

run_packages=(
  build-essential cmake ninja-build pkg-config
  # the window program: Qt 6 Widgets, the widget library's Japanese texts and the fixed-pitch
  # Japanese face of its cells
  qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic
)
test_packages=(
  libgtest-dev libgmock-dev googletest
  # the scripts' checks (the include rings) and the end-to-end tests' drivers
  python3
  # clang and its libFuzzer runtime for the fuzz stage of scripts/test.sh
  clang libclang-rt-14-dev
  # the end-to-end tests: a virtual X server, a window manager for focus, keys and the clipboard,
  # and xprop for the window manager's stacking order
  xvfb openbox xdotool xclip x11-utils
)

packages=("${run_packages[@]}")
case "${1:-}" in
  --tests) packages+=("${test_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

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
mkdir -p "$top/build"
log="$top/build/setup.log"
echo "vantrel: installing ${#missing[@]} Debian packages (${missing[*]}); log: $log" >&2
if ! { "${as_root[@]}" apt-get update -q &&
       "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"; } \
     > "$log" 2>&1; then
  cat "$log" >&2
  echo "vantrel: installing the packages failed (log: $log)" >&2
  exit 1
fi
