#!/bin/sh
# Installs the built system into a wine prefix the way an installer lays it
# out on Windows, then starts the program:
#   the program folder "%ProgramFiles%\Wrendle": wrendle32.exe, the
#     companion, the dispatcher, the kernel of the code page with its base
#     dictionaries, the hook, gesture and letter libraries, the resource
#     library, the phrase and homophone files and the letter templates;
#   the Windows folder: "VOK-P.DLL" (and, with --layout, the layout in the
#     user's "WRENDLE.INI");
#   the engine's installation tree "%ProgramFiles%\TVRN\VOK-P" and its
#     machine-wide value "InstallPath" under "Software\TVRN\VOK-P";
#   a Chinese font (Debian's fonts-wqy-microhei), and the system font
#     settings of a Chinese Windows of the code page, which reach it;
#   with --logon, the companion's per-user Run value "SubWrendle".
# With a display the program starts on it; without one it starts in
# xvfb-run, a screenshot of the screen is written, and the program is closed.
# Needs the builds of `sh tools/test-all.sh` (native-release and the Windows
# build), or at least: cmake --preset native-release && cmake --build
# --preset native-release && cmake --preset win32 && cmake --build --preset win32
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)

# Without a display, the whole installation runs in a headless X server of
# its own.
if [ -z "${DISPLAY:-}" ] && [ -z "${WRENDLE_INSTALL_HEADLESS:-}" ]; then
  case " $* " in
    *" --no-start "*) ;;
    *) WRENDLE_INSTALL_HEADLESS=1 exec xvfb-run -a sh "$root/tools/install-under-wine.sh" "$@" ;;
  esac
fi

usage() {
  echo "usage: sh tools/install-under-wine.sh [--prefix DIR] [--build win32|win64] [--code-page gb2312|big5]" >&2
  echo "         [--layout write-pad|full-screen] [--logon] [--no-start] [--screenshot FILE]" >&2
  exit 2
}

prefix=${WINEPREFIX:-$HOME/.wine-wrendle}
build=win32
code_page=gb2312
layout=""
logon=no
start=yes
screenshot=$root/build/wine-install.png
while [ $# -gt 0 ]; do
  case "$1" in
    --prefix) [ $# -ge 2 ] || usage; prefix=$2; shift 2 ;;
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --code-page) [ $# -ge 2 ] || usage; code_page=$2; shift 2 ;;
    --layout) [ $# -ge 2 ] || usage; layout=$2; shift 2 ;;
    --logon) logon=yes; shift ;;
    --no-start) start=no; shift ;;
    --screenshot) [ $# -ge 2 ] || usage; screenshot=$2; shift 2 ;;
    *) usage ;;
  esac
done
case "$build" in win32) loader=wine ;; win64) loader=wine64 ;; *) usage ;; esac
case "$code_page" in
  gb2312) kernel=SZUN32.DLL phrases=schar.txt phones=GBPhone.Tab locale=zh_CN.UTF-8
          system_face=SimSun charset=86 ;;
  big5) kernel=BZUN32.DLL phrases=cchar.txt phones=B5Phone.Tab locale=zh_TW.UTF-8
        system_face=PMingLiU charset=88 ;;
  *) usage ;;
esac
case "$layout" in "") ;; write-pad) layout=0 ;; full-screen) layout=1 ;; *) usage ;; esac

windows_bin=$root/build/$build/bin
release_bin=$root/build/native-release/bin
engine_tree=$root/build/native-release/engine-install
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
for needed in "$windows_bin/wrendle32.exe" "$windows_bin/VOK-P.DLL" "$release_bin/$code_page/bqothfet.dbs" \
              "$release_bin/$phrases" "$release_bin/$phones" "$engine_tree/Data" "$font"; do
  if [ ! -e "$needed" ]; then
    echo "install: $needed is missing: run sh tools/test-all.sh (or build the native-release and $build presets) first" >&2
    exit 1
  fi
done

export WINEPREFIX="$prefix" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
run() { sh "$root/cmake/wine-run.sh" "$loader" "$@"; }
wineserver=/usr/lib/wine/wineserver

# A new prefix is booted first (a 64-bit prefix, which runs both builds).
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  sh "$root/cmake/wine-run.sh" wine64 wineboot -i
  "$wineserver" -w
fi

# The folders as the program's own bitness names them ("Program Files
# (x86)" for the 32-bit product in a 64-bit prefix).
windows_path() { run cmd /c echo "%$1%" | tr -d '\r'; }
program_files=$(windows_path ProgramFiles)
windows=$(windows_path windir)
program_folder="$program_files\\Wrendle"
engine_folder="$program_files\\TVRN\\VOK-P"
unix_path() { run winepath -u "$1" | tr -d '\r'; }
program_dir=$(unix_path "$program_folder")
engine_dir=$(unix_path "$engine_folder")
windows_dir=$(unix_path "$windows")

echo "install: program in $program_folder, engine in $engine_folder, prefix $prefix"
mkdir -p "$program_dir" "$engine_dir" "$windows_dir/Fonts"
for module in wrendle32.exe SubWrendle.exe Zunmain.dll zezividudu.dll JEBHOOK32.dll "$kernel" tarnig.dll Helvane.dll; do
  cp "$windows_bin/$module" "$program_dir/"
done
cp "$release_bin/$code_page/bqothfet.dbs" "$release_bin/$code_page/bqothseg.dbs" \
   "$release_bin/$code_page/bqothcla.dbs" "$release_bin/$phrases" "$release_bin/$phones" "$program_dir/"
if [ -f "$release_bin/HELVANE.TPL" ]; then cp "$release_bin/HELVANE.TPL" "$program_dir/"; fi
cp "$windows_bin/VOK-P.DLL" "$windows_dir/"
cp -R "$engine_tree/." "$engine_dir/"
cp "$font" "$windows_dir/Fonts/"

# The values, each written by the program's own bitness, so that they land
# in the registry view it reads.
run reg add 'HKLM\Software\TVRN\VOK-P' /v InstallPath /t REG_SZ /d "$engine_folder" /f > /dev/null
if [ "$logon" = yes ]; then
  run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Run' /v SubWrendle /t REG_SZ \
    /d "\"$program_folder\\SubWrendle.exe\"" /f > /dev/null
fi

# The system fonts of a Chinese Windows of the code page: its menus,
# message boxes, captions and status bars use SimSun (GB2312) or PMingLiU
# (Big5) at 9 points in the code page's character set (0x86 GB2312, 0x88
# Big5), and both names reach the Chinese font installed above. A prefix
# booted under another code page keeps fonts of the Western character set
# there, which draw Chinese text as empty boxes. Each font is a LOGFONTW:
# height -12, weight (400, captions 700), the character set, the face in
# UTF-16LE. One registry file, imported at once.
face_hex=$(printf '%s' "$system_face" | od -An -v -tx1 | tr -d ' \n' | sed 's/../&,00,/g')
while [ ${#face_hex} -lt 192 ]; do face_hex=${face_hex}00,; done
system_font() {
  echo "hex:f4,ff,ff,ff,00,00,00,00,00,00,00,00,00,00,00,00,$1,00,00,00,00,00,$charset,00,00,00,22,${face_hex%,}"
}
fonts_file=$windows_dir/temp/wrendle-fonts.reg
mkdir -p "$windows_dir/temp"
{
  printf 'REGEDIT4\r\n\r\n'
  printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes]\r\n'
  printf '"%s"="WenQuanYi Micro Hei"\r\n' SimSun PMingLiU
  printf '\r\n[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\r\n'
  for metric in MenuFont MessageFont StatusFont SmCaptionFont IconFont; do
    printf '"%s"=%s\r\n' "$metric" "$(system_font 90,01)"
  done
  printf '"CaptionFont"=%s\r\n' "$(system_font bc,02)"
} > "$fonts_file"
run reg import "$windows\\temp\\wrendle-fonts.reg" > /dev/null
rm -f "$fonts_file"

# The program's defaults stand; a layout is written into the user's
# "WRENDLE.INI" only when asked for (its other keys are kept).
if [ -n "$layout" ]; then
  ini=$windows_dir/WRENDLE.INI
  touch "$ini"
  awk -v layout="$layout" '
    { sub(/\r$/, "") }
    /^\[/ { if (in_layout && !done) { print "Layout=" layout "\r"; done = 1 }
             in_layout = (tolower($0) == "[layout]") }
    in_layout && tolower($0) ~ /^layout=/ { if (!done) print "Layout=" layout "\r"; done = 1; next }
    { print $0 "\r" }
    END { if (!done) { if (!in_layout) print "[Layout]\r"; print "Layout=" layout "\r" } }' "$ini" > "$ini.new"
  mv "$ini.new" "$ini"
fi
"$wineserver" -w
[ "$start" = yes ] || exit 0

export LANG="$locale" LC_ALL="$locale"
if [ -z "${WRENDLE_INSTALL_HEADLESS:-}" ]; then
  cd "$program_dir"
  exec sh "$root/cmake/wine-run.sh" "$loader" "$program_folder\\wrendle32.exe"
fi
# Headless: the screen a few seconds after the start, then the program
# closed as a user would close it.
(cd "$program_dir" && run "$program_folder\\wrendle32.exe") &
sleep 8
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
echo "install: screenshot in $screenshot"
run taskkill /im wrendle32.exe > /dev/null 2>&1 || true
wait || true
"$wineserver" -k 2> /dev/null || true
