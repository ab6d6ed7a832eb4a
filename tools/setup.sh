#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian machine (as root), or says what to install.
set -euo pipefail

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-x86-64-posix)
command -v x86_64-w64-mingw32-objdump >/dev/null || need+=(binutils-mingw-w64-x86-64)
command -v x86_64-w64-mingw32-widl >/dev/null || need+=(mingw-w64-tools)
[ -x /usr/lib/wine/wine64 ] || need+=(wine64)
command -v xvfb-run >/dev/null || need+=(xvfb)
command -v xauth >/dev/null || need+=(xauth)
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v llvm-windres >/dev/null || command -v llvm-windres-14 >/dev/null \
  || ls /usr/lib/llvm-*/bin/llvm-windres >/dev/null 2>&1 || need+=(llvm)
# Fonts for every script of the panel's languages, and Wine's own (Tahoma, Marlett, ...), which
# tools/with-wine.sh shows to Wine through fontconfig: Latin, Cyrillic, Greek, Arabic and Hebrew
# (DejaVu Sans), Japanese and traditional Chinese with Latin in the same face (WenQuanYi Micro
# Hei), Devanagari (Lohit Devanagari).
command -v fc-match >/dev/null || need+=(fontconfig)
[ -f /usr/share/wine/fonts/tahoma.ttf ] || need+=(fonts-wine)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/share/fonts/truetype/wqy/wqy-microhei.ttc ] || need+=(fonts-wqy-microhei)
[ -f /usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf ] || need+=(fonts-lohit-deva)
# The system's caption face (tools/with-wine.sh): one face with Hebrew, Arabic, Devanagari and the
# recording mark, which the system shapes in the caption without links (GNU FreeSerif).
[ -f /usr/share/fonts/truetype/freefont/FreeSerifBold.ttf ] || need+=(fonts-freefont-ttf)
# The settings files' JSON library, header-only.
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
# The native tests: clang, and its run times of the sanitizers and of libFuzzer.
command -v clang++ >/dev/null || need+=(clang)
rt=$(clang++ -print-runtime-dir 2>/dev/null || true)
for lib in asan ubsan_standalone fuzzer; do
  if [ ! -f "$rt/libclang_rt.$lib-x86_64.a" ]; then need+=(libclang-rt-dev); break; fi
done

# The locale whose decimal separator is a comma, for the tests of numbers under it (natively
# through the C library, and under Wine, which takes the user's locale from LC_ALL).
command -v locale-gen >/dev/null || need+=(locales)
has_french() { locale -a 2>/dev/null | grep -qix 'fr_FR\.utf-\?8'; }

if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" = 0 ]; then
    echo "setup: installing ${need[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
  else
    echo "setup: missing packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${need[*]}" >&2
    has_french || echo "then generate the French locale with: sudo bash $0" >&2
    exit 1
  fi
fi

if ! has_french; then
  if [ "$(id -u)" = 0 ]; then
    echo "setup: generating the locale fr_FR.UTF-8"
    if grep -q '^# *fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen
    elif ! grep -q '^fr_FR.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
      echo 'fr_FR.UTF-8 UTF-8' >>/etc/locale.gen
    fi
    locale-gen >/dev/null
    has_french || { echo "setup: fr_FR.UTF-8 still missing after locale-gen" >&2; exit 1; }
  else
    echo "setup: the locale fr_FR.UTF-8 is missing. Generate it with:" >&2
    echo "  sudo sed -i 's/^# *\(fr_FR.UTF-8 UTF-8\)/\1/' /etc/locale.gen && sudo locale-gen" >&2
    exit 1
  fi
fi
