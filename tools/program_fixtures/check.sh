#!/bin/sh
# Rebuilds the real-program fixtures into a temporary directory and compares them with the
# committed files, so that a changed source, flag or generator without a rebuild is noticed.
# Needs the v850-elf cross toolchain on PATH (or V850_BIN); exits 1 on any difference.
#
#   tools/program_fixtures/check.sh [TOOLCHAIN_BIN]
#
# With --gdb it also records the GDB reference data afresh and compares it with the committed
# text in tests/fixtures/programs/gdb.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
GDB=0
for arg in "$@"; do
  case "$arg" in
    --gdb) GDB=1 ;;
    *) V850_BIN=$arg && export V850_BIN ;;
  esac
done
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
"$ROOT/tools/program_fixtures/build.sh" "$OUT" >/dev/null
status=0
compare() {  # compare FRESH COMMITTED
  if ! cmp -s "$1" "$2"; then
    echo "${2#"$ROOT"/} differs from a fresh build" >&2
    status=1
  fi
}
for f in types_O0 types_O1 calls_O0 calls_O1 calls_O2; do
  compare "$OUT/programs/$f.elf" "$ROOT/tests/fixtures/programs/$f.elf"
done
compare "$OUT/demo/demo.elf" "$ROOT/run/demo/demo.elf"
compare "$OUT/large/large.elf" "$ROOT/tests/fixtures/programs/large/large.elf"
if [ $GDB = 1 ]; then
  "$ROOT/tools/program_fixtures/record_gdb.sh" "$OUT/gdb" >/dev/null
  if ! diff -r "$OUT/gdb" "$ROOT/tests/fixtures/programs/gdb" >&2; then
    echo "tests/fixtures/programs/gdb differs from a fresh recording" >&2
    status=1
  fi
fi
exit $status
