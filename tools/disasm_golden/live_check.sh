#!/bin/sh
# Checks the disassembler against the installed objdump live: builds a reference with other
# random halfwords than the committed one and runs the reference test on it.
# Usage: live_check.sh OBJDUMP DISASM_TESTS_BINARY
set -e
objdump=$1
tests=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$(dirname "$0")/gen_disasm_golden.py" --objdump "$objdump" --seed 2 "$dir/reference.txt"
VANTREL_DISASM_REFERENCE="$dir/reference.txt" "$tests" --gtest_filter='ObjdumpReferenceTest.*'
