#!/usr/bin/env bash
# Runs a Wine program whose files may grow to KIB kibibytes at most: a write past that takes what
# fits and then fails, as on a full disk. The signal the system sends at the limit is ignored, so
# that the write reports the failure instead of ending the process. The run's Wine server must
# already be up (tools/with-wine.sh), outside the limit.
# Usage: file_limit.sh KIB program args...
set -uo pipefail
kib=$1; shift
trap '' XFSZ
ulimit -f "$kib"
exec /usr/lib/wine/wine64 "$@"
