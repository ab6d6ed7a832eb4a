#!/usr/bin/env bash
# Runs a Wine program in a prefix of its own whose display is at DPI pixels per inch (Wine reads
# HKCU\Control Panel\Desktop LogPixels, and every program of that prefix then sees the DPI), on
# a virtual display of its own large enough for a panel at 200 % (AT_DPI_SCREEN, WIDTHxHEIGHT,
# gives another), with that prefix's server ended afterwards. The prefix is made once per build
# tree.
# Usage: at_dpi.sh BUILD_DIR DPI program args...
set -uo pipefail
if [ "${AT_DPI_INNER:-}" != 1 ]; then
  AT_DPI_INNER=1 exec xvfb-run -a -s "-screen 0 ${AT_DPI_SCREEN:-1600x1400}x24" "$0" "$@"
fi
build=$(cd "$1" && pwd); dpi=$2; shift 2
export WINEPREFIX="$build/wineprefix-$dpi" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The fonts of the build's own prefix (tools/with-wine.sh): Wine's own faces, the caption face and
# the links.
tools=$(cd "$(dirname "$0")/../../tools" && pwd)
export FONTCONFIG_FILE="$tools/fonts.conf"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
if [ ! -f "$WINEPREFIX/.dpi-ready" ]; then
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  "$wineserver" -w
  touch "$WINEPREFIX/.dpi-ready"
fi
. "$tools/wine_fonts.sh"
wine_fonts "$wine"
"$wine" "$@"
rc=$?
"$wineserver" -k 2>/dev/null
exit $rc
