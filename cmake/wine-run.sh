#!/bin/sh
# Runs a Windows executable under wine for ctest: wine-run.sh LOADER PROGRAM
# [ARGS]. LOADER is "wine" for the 32-bit product, "wine64" for the 64-bit
# build; both run in one 64-bit prefix. The caller provides the display
# (xvfb-run -a) and a prepared WINEPREFIX.
#
# The program writes to a file of its own, which is passed on to ctest as it
# grows until the program ends. The wine server and the desktop and service
# processes that a wine program starts live on after it and keep the output
# it gave them open: given ctest's pipe itself, they held the test open after
# it had passed until its time-out.
loader=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
output=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX") || exit 1
trap 'rm -f "$output"' EXIT
"/usr/lib/wine/$loader" "$@" >"$output" 2>&1 &
program=$!
tail -s 0.2 -n +1 -f --pid="$program" "$output"
wait "$program"
status=$?
exit "$status"
