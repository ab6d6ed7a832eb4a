# The Wine prefix's fonts for every script of the panel's languages, written once per prefix
# (WINEPREFIX): the system's caption face and the font links. Sourced by tools/with-wine.sh and
# tests/support/at_dpi.sh; call it with the wine program while the prefix's server runs.
# Usage: . tools/wine_fonts.sh; wine_fonts WINE
wine_fonts() {
  local wine=$1
  # The system's caption and message faces reach the scripts their own glyphs lack through links,
  # and the per-script faces the panel falls back to reach the Latin and Greek of units. Links serve
  # only text the system draws glyph by glyph: a caption it shapes (Hebrew, Arabic, Devanagari)
  # takes every glyph from the caption face itself, a missing one drawn as a box, Devanagari
  # unshaped where it came through a link. So the caption face is one that holds those scripts
  # and the mark "●" (FreeSerif, bold as the system's caption), linked for CJK only.
  if [ ! -f "$WINEPREFIX/.captionfont" ]; then
    # LOGFONTW: height -11, weight 700, pitch and family 0x22, face "FreeSerif".
    "$wine" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionFont /t REG_BINARY /d \
      f5ffffff000000000000000000000000bc020000000000000000002246007200650065005300650072006900660000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000 \
      /f </dev/null >/dev/null 2>&1
    for face in FreeSerif "FreeSerif Bold"; do
      "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei\0DejaVuSans.ttf,DejaVu Sans' /f </dev/null >/dev/null 2>&1
    done
    touch "$WINEPREFIX/.captionfont"
  fi
  if [ ! -f "$WINEPREFIX/.fontlinks" ]; then
    link() {
      "$wine" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
        /v "$1" /t REG_MULTI_SZ /d "$2" /f </dev/null >/dev/null 2>&1
    }
    for face in Tahoma "Tahoma Bold" "MS Shell Dlg"; do
      link "$face" 'wqy-microhei.ttc,WenQuanYi Micro Hei\0Lohit-Devanagari.ttf,Lohit Devanagari\0DejaVuSans.ttf,DejaVu Sans'
    done
    for face in "Lohit Devanagari" "WenQuanYi Micro Hei"; do link "$face" 'DejaVuSans.ttf,DejaVu Sans'; done
    touch "$WINEPREFIX/.fontlinks"
  fi
}
