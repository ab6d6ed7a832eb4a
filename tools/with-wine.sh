#!/usr/bin/env bash
# Runs a command with the build tree's Wine prefix and one wineserver kept alive for the whole
# run, then ends that server so that nothing outlives the run. Call it under a display.
# Usage: tools/with-wine.sh BUILD_DIR command...
set -uo pipefail
build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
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
# The system's caption and message faces reach the scripts their own glyphs lack through links,
# and the per-script faces the panel falls back to reach the Latin and Greek of units. Links serve
# only text the system draws glyph by glyph: a caption it shapes (Hebrew, Arabic, Devanagari)
# takes every glyph from the caption face itself, a missing one drawn as a box, Devanagari
# unshaped where it came through a link. So the caption face is one that holds those scripts
# and the mark "●" (FreeSerif, bold as the system's caption), linked for CJK only.
if [ ! -f "$WINEPREFIX/.captionfont" ]; then
  # LOGFONTW: height -11, weight 700, pitch and family 0x22, face "FreeSerif".
  /usr/lib/wine/wine64 reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionFont /t REG_BINARY /d \
    f5ffffff000000000000000000000000bc020000000000000000002246007200650065005300650072006900660000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000 \
    /f </dev/null >/dev/null 2>&1
  for face in FreeSerif "FreeSerif Bold"; do
    /usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei\0DejaVuSans.ttf,DejaVu Sans' /f </dev/null >/dev/null 2>&1
  done
  touch "$WINEPREFIX/.captionfont"
fi
if [ ! -f "$WINEPREFIX/.fontlinks" ]; then
  link() {
    /usr/lib/wine/wine64 reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$1" /t REG_MULTI_SZ /d "$2" /f </dev/null >/dev/null 2>&1
  }
  for face in Tahoma "Tahoma Bold" "MS Shell Dlg"; do
    link "$face" 'wqy-microhei.ttc,WenQuanYi Micro Hei\0Lohit-Devanagari.ttf,Lohit Devanagari\0DejaVuSans.ttf,DejaVu Sans'
  done
  for face in "Lohit Devanagari" "WenQuanYi Micro Hei"; do link "$face" 'DejaVuSans.ttf,DejaVu Sans'; done
  touch "$WINEPREFIX/.fontlinks"
fi
"$@"
rc=$?
"$wineserver" -k 2>/dev/null
exit $rc
