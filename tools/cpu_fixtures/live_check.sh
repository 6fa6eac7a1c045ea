#!/bin/sh
# Rebuilds the CPU fixture programs with the cross toolchain, runs them in GDB's simulator for
# fresh expected states, and runs the fixture test (the binary given as $1) against that set.
# CTest runs it under the label "toolchain" when v850-elf-run is installed.
set -eu
test_binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "$0")/cpu_fixtures.py" all "$work"
VANTREL_CPU_FIXTURE_DIR="$work" "$test_binary"
