#!/bin/sh
# Rebuilds the run-control fixture programs into a temporary directory and compares the raw
# images and the symbol header with the committed ones, so that a change of a source without
# rebuilding its image is noticed. Needs the v850-elf cross toolchain (CTest label "toolchain").
#
#   tools/run_fixtures/check_run_fixtures.sh [TOOLCHAIN_BIN]
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ $# -ge 1 ] && V850_BIN=$1 && export V850_BIN
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$ROOT/tools/run_fixtures/build_run_fixtures.sh" "$OUT" >/dev/null
status=0
for f in run_prog.bin syscall_prog.bin keys_prog.bin run_fixtures.h; do
  if ! cmp -s "$OUT/$f" "$ROOT/tests/fixtures/run/$f"; then
    echo "tests/fixtures/run/$f differs from a fresh build" >&2
    status=1
  fi
done
exit $status
