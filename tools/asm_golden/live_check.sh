#!/bin/sh
# Checks the line assembler against the installed GNU as live: rebuilds the reference with it
# and runs the reference test on the result.
# Usage: live_check.sh AS ASM_TESTS_BINARY
set -e
gas=$1
tests=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
python3 "$(dirname "$0")/gen_asm_golden.py" --as "$gas" "$dir/reference.txt"
VANTREL_ASM_REFERENCE="$dir/reference.txt" "$tests" --gtest_filter='GnuAsReferenceTest.*'
