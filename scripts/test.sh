#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs every test;
# then builds the libFuzzer targets with clang in a build directory of their own and runs each
# one for a bounded time from its seeds (tests/fuzz/seeds). FUZZ_SECONDS sets the time per
# target (0 skips the fuzz stage).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh --tests
# Quoted includes are named from the root (the largest ring is checked by CTest, link_ring_*).
python3 scripts/include_cycles.py
build=${BUILD_DIR:-build/asan}
# A warning fails the build, as it does in CI.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON \
  -DVANTREL_WERROR=ON
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -LE window
# The window sessions (label "window") type and click at the real program at a person's pace and
# wait for what it shows: they run one after another once the rest is done, so that a machine
# busy with the parallel tests cannot starve the program they drive.
ctest --test-dir "$build" --output-on-failure -L window

fuzz_seconds=${FUZZ_SECONDS:-25}
if [ "$fuzz_seconds" -eq 0 ]; then exit 0; fi
fuzz_build=${FUZZ_BUILD_DIR:-build/fuzz}
cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVANTREL_FUZZ=ON -DVANTREL_BENCH=OFF \
  -DVANTREL_WERROR=ON
# name:target:binary (relative to the build directory)
fuzzers=(
  state_file:state_file_fuzzer:tests/fuzz/state_file_fuzzer
  config_file:config_file_fuzzer:tests/fuzz/config_file_fuzzer
  byte_cursor:byte_cursor_fuzzer:tests/fuzz/byte_cursor_fuzzer
  link_reply:target_link_reply_fuzzer:tests/target/link/target_link_reply_fuzzer
  project_file:project_file_fuzzer:tests/fuzz/project_file_fuzzer
  io_definition:io_definition_fuzzer:tests/fuzz/io_definition_fuzzer
  elf_loader:elf_loader_fuzzer:tests/fuzz/elf_loader_fuzzer
  dwarf_reader:dwarf_reader_fuzzer:tests/fuzz/dwarf_reader_fuzzer
  expression:expression_fuzzer:tests/fuzz/expression_fuzzer
  coff_loader:coff_loader_fuzzer:tests/fuzz/coff_loader_fuzzer
  srecord:srecord_fuzzer:tests/fuzz/srecord_fuzzer
  dwarf1_reader:dwarf1_reader_fuzzer:tests/fuzz/dwarf1_reader_fuzzer
  vdebug_reader:vdebug_reader_fuzzer:tests/fuzz/vdebug_reader_fuzzer
  source_reader:source_reader_fuzzer:tests/fuzz/source_reader_fuzzer
)
targets=(engine_tests)
for f in "${fuzzers[@]}"; do
  rest=${f#*:}
  targets+=("${rest%%:*}")
done
cmake --build "$fuzz_build" --target "${targets[@]}"
# The engine's stack is sized for the sanitizer whichever compiler built it.
"$fuzz_build/tests/engine/engine_tests" --gtest_filter='CoroutineTest.*'
root=$(pwd)
for f in "${fuzzers[@]}"; do
  name=${f%%:*}
  binary=${f##*:}
  corpus="$root/$fuzz_build/corpus/$name"
  artifacts="$root/$fuzz_build/artifacts/$name/"
  mkdir -p "$corpus" "$artifacts"
  echo "== fuzzing $name for ${fuzz_seconds}s"
  # New inputs go into the build's corpus; the seeds are read, never written.
  "$root/$fuzz_build/$binary" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$artifacts" "$corpus" "$root/tests/fuzz/seeds/$name"
done
