#!/usr/bin/env bash
# The live display's benchmark (not a test): builds, then under one virtual display and Wine
# measures the floor, the product through the DLL and the platform layer alone. Prints one table
# and writes the plot build/bench/pass_time.png; then what remembering and recording cost (the
# history and the recorder, without the panel), and what the values on the face cost. Takes a few
# minutes.
# Usage: bash tools/bench.sh [--passes | --costs | --keys] [BUILD_DIR]   (default: build)
#   --passes: the floor and the refresh passes alone (the first table), in a minute or two;
#   --costs: what the screen costs from the first frame alone, and its plot;
#   --keys: PageDown held across 65,535 components alone, projected at the system's key repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
part=
case "${1:-}" in --passes|--costs|--keys) part=$1; shift ;; esac
build=${1:-build}
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varnodelt_bench varnodelt_memory_bench varnodelt_face_bench varnodelt_presets_bench
mkdir -p "$build/bench"
bin=$(cd "$build/bin" && pwd)
cd "$build/bench"
if [ -n "$part" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" \
    ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_bench.exe" "$part"
fi
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_bench.exe" pass_time.png | tee table.md
echo
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_memory_bench.exe" | tee -a table.md
echo
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_face_bench.exe" | tee -a table.md
echo
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/varnodelt_presets_bench.exe" | tee -a table.md
