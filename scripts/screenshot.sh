#!/usr/bin/env bash
# Makes the README's screenshots: docs/screenshot.png, the window program under a virtual X
# server after the demo session (the demo loaded, stopped at the breakpoint in hanoi), and
# docs/screenshot-io.png, its I/O window then with a register opened.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" --tests
build=${BUILD_DIR:-$top/build/asan}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON
fi
cmake --build "$build" --target vantrel vantrel_x_grab
mkdir -p "$top/docs"
exec python3 "$top/tests/frontend/qt/e2e/screenshot.py" --program "$build/frontend/vantrel" \
  --grab "$build/tests/frontend/qt/vantrel_x_grab" --run-dir "$top/run" \
  --output "$top/docs/screenshot.png" --io-output "$top/docs/screenshot-io.png"
