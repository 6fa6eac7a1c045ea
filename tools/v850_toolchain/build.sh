#!/usr/bin/env bash
# Builds the v850-elf cross tool chain the fixtures were made with, from Debian 12's own source
# packages: binutils 2.40 (as, ld, objdump, objcopy, readelf), GCC 12.2 (C only, with libgcc and
# no C library) and GDB 13.1 with its V850 simulator (v850-elf-run). The tests labelled
# `toolchain` and tools/program_fixtures use it; CI does not need it.
#
#   tools/v850_toolchain/build.sh [PREFIX]
#
# PREFIX defaults to ~/.cache/v850-toolchain/v850, where the build's CMake finds it
# (VANTREL_V850_TOOLCHAIN); sources and build trees go beside it and can be removed afterwards.
# It takes a few minutes on many cores and about 4 GB of disk while it builds. A component
# already installed is not built again. At the end the committed fixtures are built afresh with
# the new tool chain and compared with the repository's (tools/program_fixtures/check.sh).
#
# Programs for the debugger are compiled with -mv850e -mgcc-abi (also when linking), and with
# -g -gdwarf-2 -gstrict-dwarf for its DWARF reader: see tools/program_fixtures/build.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
prefix=${1:-$HOME/.cache/v850-toolchain/v850}
work=$(dirname "$prefix")
target=v850-elf
jobs=$(nproc)
mkdir -p "$prefix" "$work/src" "$work/build" "$work/logs"
export PATH="$prefix/bin:$PATH"

# Runs a step with its output in a log; on a failure the log's end is shown.
step() {
  local name=$1
  shift
  echo "v850 tool chain: $name" >&2
  if ! "$@" > "$work/logs/$name.log" 2>&1; then
    tail -n 40 "$work/logs/$name.log" >&2
    echo "v850 tool chain: $name failed (log: $work/logs/$name.log)" >&2
    exit 1
  fi
}

packages=(build-essential texinfo bison flex m4 xz-utils libgmp-dev libmpfr-dev libmpc-dev
          libisl-dev libexpat1-dev zlib1g-dev libzstd-dev libncurses-dev
          binutils-source gcc-12-source gdb-source)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  step packages-update "${as_root[@]}" apt-get update -q
  step packages-install "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# unpack TARBALL DIRECTORY: the source tree, once.
unpack() {
  if [ ! -f "$2/.unpacked" ]; then
    rm -rf "$2"
    step "unpack-$(basename "$2")" tar -xJf "$1" -C "$work/src"
    touch "$2/.unpacked"
  fi
}
unpack /usr/src/binutils/binutils-2.40.tar.xz "$work/src/binutils-2.40"
unpack /usr/src/gcc-12/gcc-12.2.0-dfsg.tar.xz "$work/src/gcc-12.2.0"
unpack /usr/src/gdb.tar.xz "$work/src/gdb"
# Debian's GCC tarball replaces the GFDL manual sources by stubs, so the rule that documents the
# target hooks fails; Debian's own patch turns it into a copy.
if grep -q 'build/genhooks$(build_exeext) -d' "$work/src/gcc-12.2.0/gcc/Makefile.in"; then
  step gcc-gfdl-patch sh -c "cd '$work/src/gcc-12.2.0' &&
    patch -p2 < /usr/src/gcc-12/debian/patches/gcc-gfdl-build.diff"
fi

# configure_and_make NAME SOURCE "MAKE TARGETS" "INSTALL TARGETS" CONFIGURE-OPTION...
configure_and_make() {
  local name=$1 source=$2 targets=$3 installs=$4
  shift 4
  local build=$work/build/$name
  rm -rf "$build"
  mkdir -p "$build"
  step "$name-configure" sh -c "cd '$build' && '$source/configure' --target=$target \
    --prefix='$prefix' --disable-nls --disable-werror --with-system-zlib $*"
  # shellcheck disable=SC2086
  step "$name-make" make -C "$build" -j"$jobs" $targets
  # shellcheck disable=SC2086
  step "$name-install" make -C "$build" $installs
}

if [ ! -x "$prefix/bin/$target-objdump" ]; then
  configure_and_make binutils "$work/src/binutils-2.40" all install \
    --disable-gdb --disable-gdbserver --disable-sim --disable-libdecnumber --disable-readline \
    --disable-gprofng
fi
if [ ! -x "$prefix/bin/$target-gcc" ]; then
  configure_and_make gcc "$work/src/gcc-12.2.0" "all-gcc all-target-libgcc" \
    "install-gcc install-target-libgcc" \
    --enable-languages=c --without-headers --with-newlib --disable-shared --disable-threads \
    --disable-libssp --disable-libquadmath --disable-libgomp --disable-libatomic \
    --disable-libstdcxx --disable-libvtv --disable-libitm --disable-libsanitizer \
    --disable-decimal-float --disable-lto
fi
if [ ! -x "$prefix/bin/$target-run" ]; then
  configure_and_make gdb "$work/src/gdb" "all-gdb all-sim" "install-gdb install-sim" \
    --enable-sim --without-python --without-guile --without-debuginfod --with-expat \
    --disable-source-highlight --without-babeltrace --without-lzma --without-xxhash \
    --without-intel-pt --disable-binutils --disable-ld --disable-gas --disable-gprof \
    --disable-gprofng --disable-gdbserver
fi

# The tool chain is the fixtures' own when it builds them byte for byte as committed.
step fixtures-check "$top/tools/program_fixtures/check.sh" "$prefix/bin"
echo "v850 tool chain: installed in $prefix/bin; it rebuilds the committed fixtures unchanged" >&2
