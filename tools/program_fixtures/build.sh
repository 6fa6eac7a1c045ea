#!/bin/sh
# Rebuilds the real-program fixtures with the v850-elf cross toolchain:
#   tests/fixtures/programs/<prog>_O<n>.elf   from tests/fixtures/programs/src
#   run/demo/demo.elf                         from the sources beside it
#   tests/fixtures/programs/large/large.elf   from tools/program_fixtures/gen_large.py
#
#   tools/program_fixtures/build.sh [OUT]
#
# With OUT the files go to OUT/programs, OUT/demo and OUT/large instead (check.sh compares such
# a build with the committed files). The tools are taken from PATH, or from V850_BIN when set.
#
# Every compilation runs inside its source directory on relative file names, and
# -fdebug-prefix-map turns the directory into a relative one, so that nothing in the files
# depends on where the tree lives: DW_AT_name is the bare file name and DW_AT_comp_dir "src"
# (the sources below the programs' directory) or "." (the demo's sources beside its ELF).
set -eu
LC_ALL=C
export LC_ALL

ROOT=$(cd "$(dirname "$0")/../.." && pwd)
[ -n "${V850_BIN:-}" ] && PATH="$V850_BIN:$PATH" && export PATH
for tool in gcc readelf; do
  command -v "v850-elf-$tool" >/dev/null 2>&1 || {
    echo "v850-elf-$tool not found: put the toolchain's bin directory on PATH or in V850_BIN" >&2
    exit 1
  }
done

if [ $# -ge 1 ]; then
  mkdir -p "$1"
  OUT=$(cd "$1" && pwd)
  PROGRAMS_OUT="$OUT/programs"
  DEMO_OUT="$OUT/demo"
  LARGE_OUT="$OUT/large"
else
  PROGRAMS_OUT="$ROOT/tests/fixtures/programs"
  DEMO_OUT="$ROOT/run/demo"
  LARGE_OUT="$ROOT/tests/fixtures/programs/large"
fi
mkdir -p "$PROGRAMS_OUT" "$DEMO_OUT" "$LARGE_OUT"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

CPU="-mv850e -mgcc-abi"
DEBUG="-g -gdwarf-2 -gstrict-dwarf -fno-merge-debug-strings"
FREE="-ffreestanding -nostdlib"
# GCC would turn the loops of memcpy and memset into calls to themselves from -O2 on.
STRING_FLAGS="-fno-tree-loop-distribute-patterns"

# build_program DIR PREFIX_MAP LDSCRIPT LEVEL OUTPUT C_FILES...
build_program() {
  dir=$1 map=$2 ldscript=$3 level=$4 output=$5
  shift 5
  objs=$WORK/objs.$$
  rm -rf "$objs"
  mkdir -p "$objs"
  # libgcc has no CALLT helpers. From -O2 on GCC would move main to .text.startup, outside
  # the range that its unit's DW_AT_low_pc/high_pc give (strict DWARF 2 has no DW_AT_ranges):
  # GDB then warns at every look-up there. The functions stay in source order instead.
  opt="-O$level"
  [ "$level" = 0 ] || opt="$opt -mdisable-callt"
  [ "$level" -lt 2 ] || opt="$opt -fno-reorder-functions"
  (
    cd "$dir"
    v850-elf-gcc $CPU $FREE -c crt0.S -o "$objs/crt0.o"
    for c in "$@"; do
      extra=""
      [ "$c" = mini_string.c ] && extra=$STRING_FLAGS
      v850-elf-gcc $CPU $DEBUG $FREE $opt $extra "-fdebug-prefix-map=$dir=$map" -Wall \
        -c "$c" -o "$objs/${c%.c}.o"
    done
    objects="$objs/crt0.o"
    for c in "$@"; do objects="$objects $objs/${c%.c}.o"; done
    v850-elf-gcc $CPU $FREE -T "$ldscript" $objects -o "$output"
  )
  # The debugger's DWARF reader expects names inline (DW_FORM_string), not pooled.
  if v850-elf-readelf --debug-dump=abbrev "$output" | grep -q DW_FORM_strp ||
    v850-elf-readelf -wi "$output" | grep -q 'indirect string'; then
    echo "$output: DW_FORM_strp names in .debug_info" >&2
    exit 1
  fi
  echo "built $output"
}

SRC="$ROOT/tests/fixtures/programs/src"
TYPES="types_main.c types_data.c types_more.c mini_string.c"
CALLS="calls_main.c calls_math.c calls_chain.c calls_shapes.c mini_string.c"
for level in 0 1; do
  build_program "$SRC" src programs.ld $level "$PROGRAMS_OUT/types_O$level.elf" $TYPES
done
for level in 0 1 2; do
  build_program "$SRC" src programs.ld $level "$PROGRAMS_OUT/calls_O$level.elf" $CALLS
done

DEMO="$ROOT/run/demo"
build_program "$DEMO" . demo.ld 0 "$DEMO_OUT/demo.elf" \
  demo_main.c demo_console.c demo_shapes.c demo_list.c demo_math.c mini_string.c

# The large program for the symbol-load benchmark: generated sources (not committed), built
# at -O0 like the others.
LARGE="$WORK/large"
mkdir -p "$LARGE"
python3 "$ROOT/tools/program_fixtures/gen_large.py" "$LARGE"
cp "$SRC/crt0.S" "$SRC/programs.ld" "$SRC/mini_string.c" "$LARGE/"
build_program "$LARGE" large programs.ld 0 "$LARGE_OUT/large.elf" \
  $(cd "$LARGE" && ls large_*.c) mini_string.c
