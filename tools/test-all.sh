#!/bin/sh
# Sets up a Debian machine, builds the four builds and runs every test:
# the native suites (ASan + UBSan), once more as 32-bit programs where the
# kernel runs them, the export tables of the Windows modules, and the Windows
# suites of the 32-bit product under wine in a headless X server.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)

sh tools/setup-debian.sh

# The Release build first: it generates the language and handwriting models
# and the engine's installation tree, which the other builds' tests read.
for preset in native-release native win32 win64; do
  echo "== build $preset"
  cmake --preset "$preset" > /dev/null
  cmake --build --preset "$preset" -j "$jobs"
done

echo "== native tests"
ctest --preset native -j "$jobs"

echo "== the threaded engine interface under ThreadSanitizer"
cmake --preset native-tsan > /dev/null
cmake --build --preset native-tsan -j "$jobs"
ctest --preset native-tsan

echo "== fuzz every file reader (30 s each)"
sh tools/fuzz.sh

# The product's size_t is 32 bits wide: a size from a file that wraps only
# there is never seen by a 64-bit program. Where the kernel runs 32-bit
# programs, the native suites, with every fuzz target's seeds and saved
# regressions, run once more as 32-bit programs under the same sanitizers
# (GCC -m32), and every fuzz target runs 15 s as a 32-bit program (clang -m32).
if [ "$(sh tools/i386-emulation.sh probe)" = native ]; then
  echo "== native tests as 32-bit programs (native-i686)"
  cmake --preset native-i686 > /dev/null
  cmake --build --preset native-i686 -j "$jobs"
  ctest --preset native-i686 -j "$jobs"
  echo "== fuzz every file reader as a 32-bit program (15 s each)"
  sh tools/fuzz.sh --preset fuzz-i686 15
else
  echo "!! This machine runs no 32-bit programs itself: the native suites and the fuzz targets" >&2
  echo "!! ran as 64-bit programs only, where a size that wraps in the 32-bit product goes unseen." >&2
fi

echo "== export tables of the Windows modules"
ctest --preset win32 -R '^exports\.|^jebhook\.imports\.'
ctest --preset win64 -R '^exports\.|^jebhook\.imports\.'

# The Windows suites run under wine in a headless X server, each set in a
# prefix of its own: windows_suites PRESET [CTEST ARGUMENTS]. A suite that
# fails or times out gets a second run: a wine process now and then stays on
# after its tests have passed, and the end-to-end suites, which drive the
# desktop with simulated input beside the other suites, have lost a character
# that way. (A suite that shows a window takes the foreground, and with it the
# text of an end-to-end suite beside it: such suites hold the lock "desktop".)
# A real fault fails both runs.
# The prefix's first boot has failed once on a fresh machine without a word
# (WINEDEBUG is off); it gets a second try, and each failure says which step.
# With i386_runner set, everything runs inside that command.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
i386_runner=""
wine_prefix=""
trap '[ -z "$wine_prefix" ] || { WINEPREFIX=$wine_prefix /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$wine_prefix"; }' EXIT
windows_suites() {
  windows_preset=$1
  shift
  wine_prefix=$(mktemp -d /tmp/wrendle-wine.XXXXXX)
  WINEPREFIX=$wine_prefix
  export WINEPREFIX windows_preset
  windows_status=0
  $i386_runner xvfb-run -a sh -c '
    boot() { /usr/lib/wine/wine64 wineboot -i && /usr/lib/wine/wineserver -w; }
    if ! boot; then
      echo "wine: the new prefix did not boot; trying once more" >&2
      /usr/lib/wine/wineserver -k 2>/dev/null
      boot || { echo "wine: FAILED: the prefix did not boot twice" >&2; exit 1; }
    fi
    ctest --preset "$windows_preset" --repeat until-pass:2 "$@"' sh "$@" || windows_status=1
  /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$wine_prefix"
  wine_prefix=""
  return $windows_status
}

# The 32-bit product runs under wine's 32-bit loader. Where the kernel runs
# 32-bit programs, every Windows suite runs on it. Where it runs none, wine's
# 32-bit side runs under user-mode emulation (tools/i386-emulation.sh), and
# there the i686 suites below run, within 15 minutes; every Windows suite
# runs on the 64-bit build of the same sources as well. Where neither can be
# had, the 64-bit build alone stands in. WRENDLE_I386_EMULATION=1 takes the
# emulated way on any machine.
# The emulated set passes through every call bound by name between modules,
# where a missing __stdcall breaks only the 32-bit build: the dispatcher's
# kernel functions (fake kernels in dispatcher_tests and zunmain_*, the real
# ones in sample_recognition.* and app_end_to_end_*), its engine functions
# (dispatcher_tests on the real engine module), its gesture function
# (app_end_to_end_*), the program's dispatcher and hook imports
# (app_zunmain_tests, jebhook.link_check, app_jebhook_tests, the real program
# in app_end_to_end_*), the speech library (app_core_tests) and the engine
# module loaded by name (vok_module_wine_tests, and from the Windows folder
# in app_installation_tests, the system installed as a user has it); and it
# holds the modules' own suites (kernel, gesture, letters, engine interface)
# and the shared block and stroke list layouts that 32-bit processes share.
emulated_suites="common_tests platform_tests
  dispatcher_tests zunmain_exports_tests zunmain_unload_tests
  kernel_core_tests kernel_module_tests meter_window_tests
  gesture_tests letters_tests helvane_module_tests
  jebhook_core_tests jebhook.link_check
  app_core_tests app_zunmain_tests app_jebhook_tests app_end_to_end_tests app_end_to_end_cells
  app_installation_tests
  recognize_tests sample_recognition.gb2312 sample_recognition.big5
  vok_api_tests vok_module_wine_tests"
emulated_set="^($(echo $emulated_suites | sed 's/\./\\./g; s/ /|/g'))\$"
emulated_budget=900

i386=$(sh tools/i386-emulation.sh probe)
if [ "${WRENDLE_I386_EMULATION:-}" = 1 ] || [ "$i386" = none ]; then
  if emulation_failure=$(sh tools/i386-emulation.sh run true 2>&1); then
    i386=emulated
  elif [ "${WRENDLE_I386_EMULATION:-}" = 1 ]; then
    echo "!! WRENDLE_I386_EMULATION=1, but the emulation cannot be set up: $emulation_failure" >&2
    exit 1
  else
    i386=none
  fi
fi

case "$i386" in
  native)
    echo "== Windows tests (win32, the 32-bit product) under wine; 32-bit programs run natively"
    windows_suites win32 -E "^exports\.|^jebhook\.imports\." ||
      { echo "== Windows tests: FAILED" >&2; exit 1; }
    # The emulated way on two suites, so that it is known to work before a
    # machine needs it; where it cannot be set up here, the run says why.
    if emulation_failure=$(sh tools/i386-emulation.sh run true 2>&1); then
      echo "== the emulated way checked on two win32 suites (WRENDLE_I386_EMULATION=1 runs its whole set)"
      i386_runner="sh tools/i386-emulation.sh run"
      windows_suites win32 -R "^(sample_recognition\\.gb2312|app_zunmain_tests)\$" ||
        { echo "== the emulated way: FAILED" >&2; exit 1; }
      i386_runner=""
    else
      echo "!! The emulated way was not checked; it cannot be set up here: $emulation_failure" >&2
    fi
    windows_presets=win32
    ;;
  emulated)
    if [ "${WRENDLE_I386_EMULATION:-}" = 1 ]; then
      echo "!! 32-bit programs run under user-mode emulation (qemu-i386), as WRENDLE_I386_EMULATION=1 asks:" >&2
    else
      echo "!! This machine runs no 32-bit programs itself; they run under user-mode emulation (qemu-i386):" >&2
    fi
    echo "!! a chosen set of the 32-bit product's suites runs emulated, every Windows suite on win64." >&2
    echo "== Windows tests (win32, the 32-bit product) under wine, emulated, within $emulated_budget s"
    win32_tests=$(ctest --preset win32 -N | sed -n 's/^ *Test *#[0-9]*: //p')
    for suite in $emulated_suites; do
      echo "$win32_tests" | grep -qxF "$suite" ||
        { echo "== the emulated set names $suite, which the win32 build does not have" >&2; exit 1; }
    done
    i386_runner="sh tools/i386-emulation.sh run"
    started=$(date +%s)
    emulated_status=0
    windows_suites win32 -R "$emulated_set" --stop-time "$(date -d "+$emulated_budget sec" +%H:%M:%S)" ||
      emulated_status=1
    took=$(( $(date +%s) - started ))
    echo "== the emulated win32 set took $took s of its $emulated_budget s"
    if [ "$emulated_status" -ne 0 ]; then
      [ "$took" -lt "$emulated_budget" ] || echo "== the emulated win32 set ran out of its time" >&2
      echo "== Windows tests (win32, emulated): FAILED" >&2
      exit 1
    fi
    i386_runner=""
    echo "== Windows tests (win64) under wine"
    windows_suites win64 -E "^exports\.|^jebhook\.imports\." ||
      { echo "== Windows tests (win64): FAILED" >&2; exit 1; }
    windows_presets="win32 win64"
    ;;
  *)
    echo "!! This machine runs no 32-bit programs (the kernel lacks IA-32 emulation) and cannot emulate them" >&2
    echo "!! ($emulation_failure):" >&2
    echo "!! the Windows suites run on the 64-bit build (win64), not on the 32-bit product." >&2
    echo "== Windows tests (win64) under wine"
    windows_suites win64 -E "^exports\.|^jebhook\.imports\." ||
      { echo "== Windows tests (win64): FAILED" >&2; exit 1; }
    windows_presets=win64
    ;;
esac

# PNG copies of the Windows suites' screenshots (BMP), to look at anywhere.
if command -v convert > /dev/null; then
  for picture in $(for preset in $windows_presets; do echo build/$preset/artifacts/*.bmp; done); do
    if [ -f "$picture" ]; then convert "$picture" "${picture%.bmp}.png"; fi
  done
fi
