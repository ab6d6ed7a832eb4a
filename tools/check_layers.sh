#!/usr/bin/env bash
# Each folder of the library may include only itself and the folders below it:
# platform <- boundary <- panel <- run <- library, every file of a folder's subfolders included.
# Inside platform/ and run/, rooms in an order of their own (rooms_of). And no two units (a header and its source) include each other.
# Prints every include that breaks a rule.
# Usage: tools/check_layers.sh [SOURCE_DIR]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}"
layers=(platform boundary panel run library)
bad=0
sources() { find "$@" -name '*.h' -o -name '*.cpp' 2>/dev/null | sort; }

for ((i = 0; i < ${#layers[@]}; ++i)); do
  for ((j = i + 1; j < ${#layers[@]}; ++j)); do
    if sources "${layers[i]}" | xargs grep -n "#include \"${layers[j]}/" 2>/dev/null; then
      echo "  ^ ${layers[i]}/ must not include ${layers[j]}/"
      bad=1
    fi
  done
done

# Inside a layer, rooms one step up from the last; a room includes only itself and the rooms
# before it, and never a file of its layer's root, which sits above all its rooms.
rooms_of() {
  case $1 in
    platform) echo "text module screen controls form popups" ;;
    run) echo "base history recording aids plot presets" ;;
  esac
}
for layer in "${layers[@]}"; do
  read -ra rooms <<<"$(rooms_of "$layer")"
  [ ${#rooms[@]} -eq 0 ] && continue
  for ((i = 0; i < ${#rooms[@]}; ++i)); do
    dir=$layer/${rooms[i]}
    [ -d "$dir" ] || continue
    for ((j = i + 1; j < ${#rooms[@]}; ++j)); do
      if sources "$dir" | xargs grep -n "#include \"$layer/${rooms[j]}/" 2>/dev/null; then
        echo "  ^ $dir/ must not include $layer/${rooms[j]}/"
        bad=1
      fi
    done
    if sources "$dir" | xargs grep -nE "#include \"$layer/[a-z_]+\.h\"" 2>/dev/null; then
      echo "  ^ $dir/ must not include the root of $layer/"
      bad=1
    fi
  done
  # Every folder of the layer is a room the order knows.
  for d in $(find "$layer" -mindepth 1 -maxdepth 1 -type d | sort); do
    if [[ " ${rooms[*]} " != *" ${d#$layer/} "* ]]; then
      echo "$d is not in the order of $layer/'s rooms"
      bad=1
    fi
  done
done

# A unit is a path without its extension; unit A depends on B when a file of A includes B.h.
deps=$(for f in $(sources "${layers[@]}"); do
  sed -n 's/^#include "\(.*\)\.h".*/\1/p' "$f" | while read -r to; do
    from=${f%.*}
    [ "$from" != "$to" ] && echo "$from $to"
  done
done | sort -u)
while read -r a b; do
  [ -z "$a" ] && continue
  if grep -qx "$b $a" <<<"$deps" && [[ "$a" < "$b" ]]; then
    echo "$a and $b include each other"
    bad=1
  fi
done <<<"$deps"

[ $bad -eq 0 ] && echo "layers one way: ${layers[*]}; rooms one way: platform ($(rooms_of platform)), run ($(rooms_of run) root); no two units include each other"
exit $bad
