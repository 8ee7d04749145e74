#!/bin/sh
# Held-out Chinese text for the keyboard and script conversion benchmarks,
# of several registers, from packages that no generator reads:
#
#   tools/prepare_heldout_text.sh OUT-DIR [TRADITIONAL-HELP-DIR [SOURCES-DIR]]
#
# Simplified sets, clauses of 4 to 24 Han characters (UTF-8, one a line, each
# once; lines that the text wraps inside a clause are joined first):
# OUT-DIR/simplified.txt: documentation: the Debian Reference in Simplified
# Chinese (debian-reference-zh-cn) and the Simplified manual pages
# (manpages-zh).
# OUT-DIR/desktop-help.txt: documentation of another kind: the GNOME desktop
# help (gnome-user-docs 43.0-2, CC BY-SA 3.0).
# OUT-DIR/fiction.txt: fiction with dialogue: Lu Xun's story "Zhufu" (in
# TeX Live's zhlipsum 1.2.0, texlive-lang-chinese 2022.20230122-1, LPPL 1.3c;
# the story is in the public domain).
# OUT-DIR/sayings.txt: the spoken register of folk proverbs: the entries of
# fortunes-zh 2.98's Chinese fortune file (GPL-3+) signed as proverbs.
# OUT-DIR/encyclopedic.txt: encyclopedic prose: zhlipsum's article on
# aspirin (from the Chinese Wikipedia, CC BY-SA 3.0).
# tools/setup-debian.sh copies the last four into SOURCES-DIR
# (data/generated/heldout-sources by default).
# OUT-DIR/traditional.txt: the text lines of the LibreOffice help in
# Traditional Chinese (libreoffice-help-zh-tw, unpacked by
# tools/setup-debian.sh into data/generated/) that hold at least four Han
# characters, each once, markup removed.
# OUT-DIR/traditional-reference.txt: the same from the Traditional Debian
# Reference (debian-reference-zh-tw), which is converted from the Simplified
# one rather than translated on its own.
# The same inputs give the same files.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: $0 OUT-DIR [TRADITIONAL-HELP-DIR [SOURCES-DIR]]" >&2
  exit 2
fi
out=$1
help=${2:-data/generated/libreoffice-help/usr/share/libreoffice/help/zh-TW}
sources=${3:-data/generated/heldout-sources}
reference=/usr/share/debian-reference
pages=/usr/share/man/zh_CN
for file in "$reference/debian-reference.zh-cn.txt.gz" "$reference/debian-reference.zh-tw.txt.gz"; do
  [ -f "$file" ] || { echo "$0: $file is missing (install debian-reference-zh-cn and -zh-tw)" >&2; exit 1; }
done
[ -d "$pages" ] || { echo "$0: $pages is missing (install manpages-zh)" >&2; exit 1; }
mkdir -p "$out"
export LC_ALL=C.UTF-8

# Whole runs of 4 to 24 Han characters (all of U+4E00 to U+9FFF) after
# joining the lines a clause was wrapped over.
clauses() {
  perl -CSD -ne '
    chomp; s/^\s+//; s/\s+$//;
    if ($held ne "" && $held =~ /\p{Han}$/ && /^\p{Han}/) { $held .= $_ } else { print "$held\n" if $held ne ""; $held = $_ }
    END { print "$held\n" if $held ne "" }' |
  perl -CSD -ne 'while (/(\p{Han}+)/g) { my $c = $1; print "$c\n" if length($c) >= 4 && length($c) <= 24 && $c =~ /^[\x{4E00}-\x{9FFF}]+$/ }'
}

{
  zcat "$reference/debian-reference.zh-cn.txt.gz"
  find "$pages" -name '*.gz' | sort | xargs zcat | grep -v '^\.\\"'
} | clauses | awk '!seen[$0]++' > "$out/simplified.txt"

# One passage of zhlipsum's UTF-8 text file: its paragraphs, one a line
# ("*" stands for a space there).
zhlipsum_passage() {
  perl -CSD -ne '
    if (/^\+newzhlipsum < (\w+) >/) { $in = ($1 eq "'"$1"'"); next }
    next unless $in;
    if (/^\s*<(.*?)>,?\s*$/) { my $p = $1; $p =~ s/\*/ /g; print "$p\n" if $p ne "" }' "$sources/zhlipsum-utf8.def"
}

if [ -f "$sources/zhlipsum-utf8.def" ]; then
  zhlipsum_passage zhufu | clauses | awk '!seen[$0]++' > "$out/fiction.txt"
  zhlipsum_passage aspirin | clauses | awk '!seen[$0]++' > "$out/encyclopedic.txt"
else
  echo "$0: $sources lacks zhlipsum-utf8.def (tools/setup-debian.sh copies it): no fiction.txt or encyclopedic.txt" >&2
  : > "$out/fiction.txt"
  : > "$out/encyclopedic.txt"
fi

# The fortune file's entries are separated by "%" lines and end with a
# "-- source" line; a proverb's source is the bracketed word for proverbs.
if [ -f "$sources/fortunes-chinese" ]; then
  perl -CSD -ne '
    s/\e\[[0-9;]*m//g;
    if (/^%\s*$/) { print "$entry\n" if $proverb; $entry = ""; $proverb = 0; next }
    if (/^\s*--\s*\x{300A}\x{8C1A}\x{8BED}\x{300B}\s*$/) { $proverb = 1; next }
    $entry .= $_;
    END { print "$entry\n" if $proverb }' "$sources/fortunes-chinese" | clauses | awk '!seen[$0]++' > "$out/sayings.txt"
else
  echo "$0: $sources lacks fortunes-chinese (tools/setup-debian.sh copies it): no sayings.txt" >&2
  : > "$out/sayings.txt"
fi

# Text lines of HTML files, markup and entities removed.
html_lines='
  s/<script.*?<\/script>//gs; s/<style.*?<\/style>//gs; s/<[^>]*>/\n/g;
  s/&nbsp;/ /g; s/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&amp;/&/g;
  for my $line (split /\n/) { $line =~ s/^\s+//; $line =~ s/\s+$//; my $n = () = $line =~ /\p{Han}/g; print "$line\n" if $n >= 4 }'

if [ -d "$help" ]; then
  find "$help" -name '*.html' | sort | xargs perl -CSD -0777 -ne "$html_lines" |
    awk '!seen[$0]++' > "$out/traditional.txt"
else
  echo "$0: $help is missing (tools/setup-debian.sh unpacks it): no traditional.txt text" >&2
  : > "$out/traditional.txt"
fi
if [ -d "$sources/usr/share/help/zh_CN" ]; then
  find "$sources/usr/share/help/zh_CN" -name '*.page' | sort | xargs perl -CSD -0777 -ne "$html_lines" |
    clauses | awk '!seen[$0]++' > "$out/desktop-help.txt"
else
  echo "$0: $sources/usr/share/help/zh_CN is missing (tools/setup-debian.sh copies it): no desktop-help.txt" >&2
  : > "$out/desktop-help.txt"
fi
zcat "$reference/debian-reference.zh-tw.txt.gz" |
  perl -CSD -ne 'chomp; s/^\s+//; s/\s+$//; my $n = () = /\p{Han}/g; print "$_\n" if $n >= 4' |
  awk '!seen[$0]++' > "$out/traditional-reference.txt"
wc -l "$out/simplified.txt" "$out/desktop-help.txt" "$out/fiction.txt" "$out/sayings.txt" "$out/encyclopedic.txt" \
  "$out/traditional.txt" "$out/traditional-reference.txt" >&2
