#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers of outside files (tests/fuzz) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default), seeded with the repository's files of its kind. A crash, a
# sanitizer report or a broken property fails the script and leaves the failing input at the
# top of the repository.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
if ! command -v clang++ > /dev/null; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -q
  "${as_root[@]}" apt-get install -y -q --no-install-recommends clang
fi
seconds=${FUZZ_SECONDS:-30}
build=${FUZZ_BUILD_DIR:-$top/build/fuzz}
fuzzers=(byte_cursor_fuzzer state_file_fuzzer config_file_fuzzer project_file_fuzzer)
CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVANTREL_FUZZ=ON -DVANTREL_TESTS=OFF -DVANTREL_BENCH=OFF > /dev/null
cmake --build "$build" --target "${fuzzers[@]}"

seeds() {
  case "$1" in
    config_file_fuzzer) echo "$top/run/ZVNZ850UZO1C.CFG" ;;
    project_file_fuzzer)
      echo "$top/run/ZVNZ850UZO1C.JPJ" "$top/tests/fixtures/project/ZVNZ850UZO1C.JPJ" ;;
  esac
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for fuzzer in "${fuzzers[@]}"; do
  corpus="$work/corpus-$fuzzer"
  mkdir -p "$corpus"
  for file in $(seeds "$fuzzer"); do cp "$file" "$corpus/"; done
  echo "== $fuzzer (${seconds}s)"
  status=0
  (cd "$work" && "$build/tests/fuzz/$fuzzer" -max_total_time="$seconds" -max_len=20000 \
    -print_final_stats=1 "$corpus" > "$work/$fuzzer.log" 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$work/$fuzzer.log" >&2
    cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$top" 2> /dev/null || true
    echo "$fuzzer failed; its input is in $top" >&2
    exit 1
  fi
  grep -E "^stat::(number_of_executed_units|new_units_added)" "$work/$fuzzer.log" || true
done
