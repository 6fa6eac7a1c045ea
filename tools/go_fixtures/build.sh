#!/usr/bin/env bash
# Rebuilds the go/step test program and its listing with the v850-elf toolchain
# (../shared/tools/build-v850-toolchain.sh). The outputs are committed; CI does not need this.
set -euo pipefail
here=$(cd "$(dirname "$0")/../../tests/fixtures/go" && pwd)
bin=${V850_BIN:-$HOME/.cache/v850-toolchain/v850/bin}
cd "$here"
"$bin/v850-elf-as" -mv850e -o go_program.o go_program.S
"$bin/v850-elf-ld" -Ttext=0x00100000 -e _start -o go_program.elf go_program.o
"$bin/v850-elf-objcopy" -O binary go_program.elf go_program.bin
"$bin/v850-elf-objdump" -d go_program.elf > go_program.lst
rm -f go_program.o go_program.elf
