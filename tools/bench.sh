#!/usr/bin/env bash
# The benchmark (not a test): builds, then under one display and Wine measures each part of the
# product beside a floor measured in the same run, and prints their tables (build/bench/table.md):
# the refresh pass against the plain pass, opening, memory, keys, copy, expose and scroll (with
# the plots build/bench/pass_time.png and open_memory.png); the history and the recorder alone;
# a call of the library's against a bare export; the values on the face; the plot window; the
# settings files. Takes several minutes.
# Usage: bash tools/bench.sh [--passes | --costs | --memory | --keys | --calls | --recording] [BUILD_DIR]
#   (BUILD_DIR default: build; the display: tools/display.sh, VARNODELT_DISPLAY gives one)
#   --passes: the refresh passes alone (the first table), in a minute or two;
#   --costs: what the screen costs from the first frame alone, and its plot;
#   --memory: committed memory after scrolling through 65,535 components during a run, and after close;
#   --keys: PageDown held across 65,535 components alone, projected at the system's key repeat;
#   --calls: GetTypOp and Caption against a bare export alone, in seconds;
#   --recording: the passes recorded against the passes not recorded alone, in about a minute.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/display.sh
part=
case "${1:-}" in --passes|--costs|--memory|--keys|--calls|--recording) part=$1; shift ;; esac
build=${1:-build}
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
# Each program of the benchmark, in the order of the full run (those not built here are left out).
programs=(varnodelt_bench varnodelt_memory_bench varnodelt_call_bench varnodelt_face_bench
          varnodelt_plot_bench varnodelt_presets_bench)
known=$(cmake --build "$build" --target help)
targets=()
for p in "${programs[@]}"; do
  if grep -q "^$p:" <<<"$known"; then targets+=("$p"); fi
done
cmake --build "$build" --target "${targets[@]}"
mkdir -p "$build/bench"
bin=$(cd "$build/bin" && pwd)
cd "$build/bench"
run() { on_display ../../tools/with-wine.sh .. /usr/lib/wine/wine64 "$bin/$1.exe" "${@:2}"; }
case "$part" in
  --calls) run varnodelt_call_bench; exit ;;
  ?*) run varnodelt_bench "$part"; exit ;;
esac
run varnodelt_bench pass_time.png | tee table.md
for p in "${targets[@]:1}"; do
  echo
  run "$p" | tee -a table.md
done
