#!/bin/sh
# Runs the installation suite: tools/install-under-wine.sh lays the built
# system out for CODE-PAGE (gb2312 or big5) in a new wine prefix of this
# run's own, then TEST-PROGRAM runs in that prefix under the Chinese system
# of that code page. The caller provides the display (xvfb-run -a).
# usage: run_installation_test.sh i686|x86_64 gb2312|big5 TEST-PROGRAM
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
case "$1" in
  i686) build=win32 loader=wine ;;
  *) build=win64 loader=wine64 ;;
esac
case "$2" in
  big5) locale=zh_TW.UTF-8 ;;
  *) locale=zh_CN.UTF-8 ;;
esac
WINEPREFIX=$(mktemp -d /tmp/wrendle-installation.XXXXXX)
export WINEPREFIX
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX"' EXIT
sh "$root/tools/install-under-wine.sh" --prefix "$WINEPREFIX" --build "$build" --code-page "$2" --no-start
LANG=$locale LC_ALL=$locale sh "$root/cmake/wine-run.sh" "$loader" "$3"
