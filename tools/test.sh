#!/usr/bin/env bash
# The whole test suite: set-up; the native tests (tests/native); then the cross build and every
# test under one virtual display.
# Usage: bash tools/test.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bash tools/setup.sh
# First the logic without a system call, natively under the sanitizers, with its fuzz round.
cmake -S tests/native -B "$build/native" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build/native"
ctest --test-dir "$build/native" --output-on-failure -j4
# Then everything cross-compiled, under Wine.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
start=$(date +%s)
xvfb-run -a -s "-screen 0 1280x1024x24" \
  tools/with-wine.sh "$build" ctest --test-dir "$build" --output-on-failure -j2
echo "tests: $(( $(date +%s) - start )) s"
