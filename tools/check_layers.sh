#!/usr/bin/env bash
# Each folder of the library may include only itself and the folders below it:
# platform <- boundary <- panel <- run <- library, every file of a folder's subfolders included.
# Inside platform/, the controls sit below the form: platform/controls/ includes nothing of
# platform/form/. And no two units (a header and its source) include each other.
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

if [ -d platform/controls ] && sources platform/controls | xargs grep -n '#include "platform/form/' 2>/dev/null; then
  echo "  ^ platform/controls/ must not include platform/form/"
  bad=1
fi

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

[ $bad -eq 0 ] && echo "layers one way: ${layers[*]}; controls below the form; no two units include each other"
exit $bad
