#!/usr/bin/env bash
# The DLL, read as a host's loader reads it: exactly the plug-in's exports, by name, and imports
# from Windows system libraries only (the C and C++ run times are inside it).
set -euo pipefail
dll=$1; shift
expected=$(printf '%s\n' "$@" | sort)
dump=$(x86_64-w64-mingw32-objdump -p "$dll")

exports=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | awk '/^[ \t]+\[/{print $NF}' | sort)
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; exit 1
fi

system='^(kernel32|user32|gdi32|msvcrt|ole32|oleaut32|oleacc|advapi32|windowscodecs|shell32|comctl32|comdlg32|uxtheme|msimg32)\.dll$'
imports=$(awk '/DLL Name:/{print tolower($3)}' <<<"$dump" | sort -u)
bad=$(grep -v -E "$system" <<<"$imports" || true)
if [ -n "$bad" ]; then echo "imports outside the system libraries: $bad"; exit 1; fi
echo "exports: $(echo $exports)"
echo "imports: $(echo $imports)"
