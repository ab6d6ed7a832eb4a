#!/usr/bin/env bash
# The whole test suite: set-up; the native tests (tests/native); then the cross build and every
# test under one display (tools/display.sh: VARNODELT_DISPLAY gives one, else a virtual one).
# Always ends with one line: passed, or the stage that failed, and the time taken.
# Usage: bash tools/test.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/display.sh
build=${1:-build}
begin=$(date +%s)
stage="set-up"
closing() {
  local rc=$? took=$(( $(date +%s) - begin ))
  if [ "$rc" = 0 ]; then
    echo "test.sh: passed in ${took} s"
  else
    echo "test.sh: FAILED in stage \"$stage\" (exit $rc) after ${took} s"
  fi
  exit "$rc"
}
trap closing EXIT
bash tools/setup.sh
# First the logic without a system call, natively under the sanitizers, with its fuzz round.
stage="native build"
cmake -S tests/native -B "$build/native" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native"
stage="native tests"
ctest --test-dir "$build/native" --output-on-failure -j4
# Then everything cross-compiled, under Wine.
stage="cross build"
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
stage="tests under Wine"
start=$(date +%s)
on_display tools/with-wine.sh "$build" ctest --test-dir "$build" --output-on-failure -j2
echo "tests: $(( $(date +%s) - start )) s"
