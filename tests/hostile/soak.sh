#!/usr/bin/env bash
# Runs the hostile scenarios' children over and over, several at once, and counts those that
# failed and those that printed their "ok" and then did not end. A process that hangs in its own
# exit does so rarely and mostly under load (about one child in two hundred, when a thread of the
# library was left suspended by the exit), which one pass of the suite does not show.
# Each worker has a display and a copy of the build's Wine prefix (tools/test.sh makes it) of its
# own, so that the workers' panels never meet. A hung child is killed after HANG_S seconds.
# Usage: tests/hostile/soak.sh [BUILD_DIR] [WORKERS] [ROUNDS] [SCENARIO_REGEX]
set -uo pipefail
cd "$(dirname "$0")/../.."
tools=$(pwd)/tools
build=$(cd "${1:-build}" && pwd)
workers=${2:-8} rounds=${3:-10} only=${4:-.}
hang_s=${HANG_S:-20}
exe="$build/bin/hostile_test.exe"
[ -f "$build/wineprefix/system.reg" ] || { echo "no Wine prefix in $build: run tools/test.sh first" >&2; exit 2; }
wine=/usr/lib/wine/wine64 wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every scenario but the memory one, which takes half a minute and exits as the others do.
mapfile -t scenarios < <(WINEPREFIX="$build/wineprefix" WINEDEBUG=-all "$wine" "$exe" --gtest_list_tests 2>/dev/null |
  sed -n 's/^  Survives\/\([a-z0-9_]*\).*/\1/p' | grep -v '^memory_' | grep -E -- "$only")
[ ${#scenarios[@]} -gt 0 ] || { echo "no scenario matches $only" >&2; exit 2; }

# One child; its verdict on the last line of $dir/verdicts: ok, failed or hung.
child() {
  local dir=$1 name=$2 out="$1/out" pid ok_at=0 now rc
  "$wine" "$exe" --scenario "$name" </dev/null >"$out" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.2
    now=$(date +%s)
    if [ "$ok_at" = 0 ] && grep -q ": ok" "$out"; then ok_at=$now; fi
    if [ "$ok_at" != 0 ] && [ $((now - ok_at)) -ge "$hang_s" ]; then
      kill -KILL "$pid"
      wait "$pid" 2>/dev/null
      echo "hung $name" >>"$dir/verdicts"
      return
    fi
  done
  wait "$pid"
  rc=$?
  if [ "$rc" = 0 ] && grep -q ": ok" "$out"; then
    echo "ok $name" >>"$dir/verdicts"
  else
    echo "failed $name (exit $rc)" >>"$dir/verdicts"
    sed 's/^/    /' "$out" >>"$dir/failures"
  fi
}

worker() {
  local dir="$work/w$1" xvfb display
  mkdir -p "$dir"
  cp -a "$build/wineprefix" "$dir/prefix"
  # A free display chosen by the server itself: other runs on this machine keep theirs.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >/dev/null 2>&1 &
  xvfb=$!
  while [ ! -s "$dir/display" ]; do sleep 0.1; done
  display=$(head -n1 "$dir/display")
  export DISPLAY=":$display" WINEPREFIX="$dir/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export FONTCONFIG_FILE="$tools/fonts.conf"
  "$wineserver" -p
  "$wine" wineboot </dev/null >/dev/null 2>&1
  for ((r = 0; r < rounds; ++r)); do
    for name in "${scenarios[@]}"; do child "$dir" "$name"; done
  done
  "$wineserver" -k 2>/dev/null
  kill "$xvfb"
}

pids=()
for ((w = 0; w < workers; ++w)); do worker "$w" & pids+=($!); done
wait "${pids[@]}"

cat "$work"/w*/verdicts >"$work/all"
total=$(wc -l <"$work/all")
hung=$(grep -c '^hung' "$work/all")
failed=$(grep -c '^failed' "$work/all")
grep -v '^ok' "$work/all" | sort | uniq -c
cat "$work"/w*/failures 2>/dev/null | head -n 40
echo "soak: $total children, $failed failed, $hung hung after passing"
[ "$hung" = 0 ] && [ "$failed" = 0 ]
