#!/usr/bin/env bash
# Each folder of the library may include only itself and the folders below it:
# platform <- boundary <- panel <- run <- library. Prints every include that points upward.
# Usage: tools/check_layers.sh [SOURCE_DIR]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"
layers=(platform boundary panel run library)
bad=0
for ((i = 0; i < ${#layers[@]}; ++i)); do
  for ((j = i + 1; j < ${#layers[@]}; ++j)); do
    if grep -n "#include \"${layers[j]}/" "${layers[i]}"/*.h "${layers[i]}"/*.cpp 2>/dev/null; then
      echo "  ^ ${layers[i]}/ must not include ${layers[j]}/"
      bad=1
    fi
  done
done
[ $bad -eq 0 ] && echo "layers one way: ${layers[*]}"
exit $bad
