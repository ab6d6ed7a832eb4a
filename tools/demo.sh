#!/usr/bin/env bash
# The demo: builds the plug-in, its two sibling libraries and the demo host, then runs the host.
# With a display it waits for you (press the Varnodelt button); without one (or with
# --headless, or DEMO_HEADLESS=1) it drives the panel itself on a virtual display, writes
# pictures of each step, records the run into build/demo-record.csv through the panel's Save As
# dialog, checks that file and exits non-zero when a check failed.
# Usage: bash tools/demo.sh [--headless] [--lang N] [--mirror] [circuit-file]
#   The scripted session's display: tools/display.sh (VARNODELT_DISPLAY, else a virtual one).
#   --mirror: the host's main window mirrored, as a host in Arabic or Hebrew lays it out     (BUILD_DIR: default build)
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-build}
headless=${DEMO_HEADLESS:-0}
args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --headless) headless=1 ;;
    --mirror) args+=(--mirror) ;;
    --lang)
      [ $# -ge 2 ] || { echo "demo: --lang needs a number" >&2; exit 2; }
      args+=(--lang "$2"); shift ;;
    -*) echo "demo: unknown option $1" >&2; exit 2 ;;
    *)
      # The host runs elsewhere: hand it the file's full path.
      [ -f "$1" ] || { echo "demo: no circuit file $1" >&2; exit 2; }
      args+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")") ;;
  esac
  shift
done

cd "$repo"
source tools/display.sh
bash tools/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target varnodelt_demo
build=$(cd "$build" && pwd)
demo="$build/bin/varnodelt_demo.exe"

# A display given to the tools (tools/display.sh) is for the scripted session, not for you.
if [ -n "${DISPLAY:-}" ] && [ -z "${VARNODELT_DISPLAY:-}" ] && [ "$headless" != 1 ]; then
  tools/with-wine.sh "$build" /usr/lib/wine/wine64 "$demo" "${args[@]}"
  exit $?
fi

pictures="$build/demo-pictures"
# The run's recording: gone first, so that only this run's file can pass the session's checks.
record="$build/demo-record.csv"
rm -rf "$pictures"
rm -f "$record"
mkdir -p "$pictures"
rc=0
on_display tools/with-wine.sh "$build" /usr/lib/wine/wine64 "$demo" --script "$pictures" --record "$record" "${args[@]}" || rc=$?
echo "pictures: $pictures"
echo "recording: $record"
exit $rc
