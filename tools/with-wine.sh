#!/usr/bin/env bash
# Runs a command with the build tree's Wine prefix and one wineserver kept alive for the whole
# run, then ends that server so that nothing outlives the run. Call it under a display.
# Usage: tools/with-wine.sh BUILD_DIR command...
set -uo pipefail
build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wineprefix" WINEDEBUG="${VARNODELT_WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's own fonts beside the machine's: this Wine finds them only through fontconfig.
export FONTCONFIG_FILE="$(cd "$(dirname "$0")" && pwd)/fonts.conf"
wineserver=/usr/lib/wine/wineserver
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
  "$wineserver" -w
fi
"$wineserver" -p
# Wine's services start with the first program and live as long as the server; started here,
# they hold no pipe of the command's (ctest would otherwise wait for their output forever).
/usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
# A virtual display has no window manager: Wine would wait two seconds for one at every window
# that is hidden or destroyed, unless its windows are left unmanaged.
if [ ! -f "$WINEPREFIX/.unmanaged" ]; then
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  touch "$WINEPREFIX/.unmanaged"
fi
# The system's caption face and the font links (tools/wine_fonts.sh).
. "$(dirname "$0")/wine_fonts.sh"
wine_fonts /usr/lib/wine/wine64
"$@"
rc=$?
"$wineserver" -k 2>/dev/null
exit $rc
