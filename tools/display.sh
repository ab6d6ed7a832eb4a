# Sourced by the tools: on_display runs a command on the display the caller gives, else on a
# virtual display of its own.
#   VARNODELT_DISPLAY=:5       that display (an X server already running, e.g. an Xvfb of CI's);
#   VARNODELT_DISPLAY=1        the display of $DISPLAY;
#   unset or empty             xvfb-run -a starts one, VARNODELT_SCREEN (WIDTHxHEIGHT, default
#                              1280x1024) big, for the command alone.
# Tests that need a screen of a given size (tests/support/at_dpi.sh) still start their own.
on_display() {
  local given=${VARNODELT_DISPLAY:-}
  if [ -z "$given" ]; then
    xvfb-run -a -s "-screen 0 ${VARNODELT_SCREEN:-1280x1024}x24" "$@"
    return
  fi
  case "$given" in
    *:*) ;;
    *)
      given=${DISPLAY:-}
      [ -n "$given" ] || { echo "VARNODELT_DISPLAY is set but DISPLAY is empty" >&2; return 2; }
      ;;
  esac
  DISPLAY=$given "$@"
}
