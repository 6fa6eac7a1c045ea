#!/usr/bin/env bash
# Builds the debugger and starts it in the run set-up (run/), on the built-in simulated board
# unless ZVNDRV_COM1 names a real one. The tool-chain option -XG comes first (programs built by
# GCC: its frame register and loader rules); further arguments go to the debugger after it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
build="$top/build/release"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_TESTS=OFF \
  -DVANTREL_BENCH=OFF > /dev/null
cmake --build "$build" --target vantrel-console > /dev/null
export ZVNDRV_COM1=${ZVNDRV_COM1:-sim}
cd "$top/run"
exec "$build/frontend/vantrel-console" -XG "$@"
