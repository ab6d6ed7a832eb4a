#!/usr/bin/env bash
# The live display's benchmark (not a test): builds, then under one virtual display and Wine
# measures the floor, the product through the DLL and the platform layer alone. Prints one table
# and writes the plot build/bench/pass_time.png; then what remembering and recording cost (the
# history and the recorder, without the panel). Takes a few minutes.
# Usage: bash tools/bench.sh [--passes] [BUILD_DIR]   (default: build)
#   --passes: the floor and the refresh passes alone (the first table), in a minute or two.
set -euo pipefail
cd "$(dirname "$0")/.."
passes=
if [ "${1:-}" = --passes ]; then passes=1; shift; fi
build=${1:-build}
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varnodelt_bench varnodelt_memory_bench
mkdir -p "$build/bench"
bin=$(cd "$build/bin" && pwd)
cd "$build/bench"
if [ -n "$passes" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_bench.exe" --passes
fi
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_bench.exe" pass_time.png | tee table.md
echo
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_memory_bench.exe" | tee -a table.md
