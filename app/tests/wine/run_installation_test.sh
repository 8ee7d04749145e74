#!/bin/sh
# Runs the installation suite: tools/install-under-wine.sh lays the built
# system out in a new wine prefix of this run's own, then TEST-PROGRAM runs
# in that prefix under the simplified Chinese system. The caller provides
# the display (xvfb-run -a).
# usage: run_installation_test.sh i686|x86_64 TEST-PROGRAM
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
case "$1" in
  i686) build=win32 loader=wine ;;
  *) build=win64 loader=wine64 ;;
esac
WINEPREFIX=$(mktemp -d /tmp/wrendle-installation.XXXXXX)
export WINEPREFIX
trap '/usr/lib/wine/wineserver -k 2> /dev/null || true; rm -rf "$WINEPREFIX"' EXIT
sh "$root/tools/install-under-wine.sh" --prefix "$WINEPREFIX" --build "$build" --no-start
LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 sh "$root/cmake/wine-run.sh" "$loader" "$2"
