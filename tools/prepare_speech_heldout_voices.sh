#!/bin/sh
# Held-out speech of voices the acoustic trainer never hears, reading text of
# a register that neither the training corpus (manual pages) nor the language
# models (n-gram statistics, software help) read.
#
#   tools/prepare_speech_heldout_voices.sh LANGUAGE-FOLDER OUT-DIR [FORTUNE-FILE]
#
# Voices: espeak-ng's named voice variants (`espeak-ng --voices=variant`)
# other than the m*, f* and klatt* variants that training reads, in the
# order of their file names (without those that read as the plain voice);
# every fourth from the first is a development voice (for choosing
# settings), the others are evaluation voices (reported, never tuned on).
# Text: the modern prose of the Chinese fortune file (fortunes-zh, which
# tools/setup-debian.sh copies; the quotations of Qian Zhongshu, Lu Xun, Lao
# She, Ba Jin, Wu Jun and the Chinese translations of Yuval Noah Harari),
# cut into clauses of 4 to 12 characters and spelled through the lexicon
# like the training corpus; the development and the evaluation voices read
# different clauses.
# Each voice reads VOICE_CLAUSES clauses (default 16) at speeds 150, 180,
# 210 and 240 words a minute and pitches 35 and 60 in turn.
# Writes OUT-DIR/named-dev.* and OUT-DIR/named.* (list, pinyin and gb2312,
# as tools/prepare_speech_corpus.sh writes its sets) and the waves under
# OUT-DIR/wav. The same inputs give the same files.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 LANGUAGE-FOLDER OUT-DIR [FORTUNE-FILE]" >&2
  exit 2
fi
language=$1
out=$2
fortunes=${3:-data/generated/heldout-sources/fortunes-chinese}
per_voice=${VOICE_CLAUSES:-16}
jobs=${JOBS:-3}
. "$(dirname "$0")/script_checks.sh"
require_count VOICE_CLAUSES "$per_voice" clauses
require_tools espeak-ng sox iconv
for file in "$language/Pron.txt" "$fortunes"; do
  [ -f "$file" ] || { echo "$0: $file is missing (tools/setup-debian.sh copies the fortune file; build the language data first)" >&2; exit 1; }
done

export LC_ALL=C
tools=$(dirname "$0")
mkdir -p "$out/wav"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fortunes of the listed modern prose authors, colour codes removed, cut
# into runs of 4 to 12 GB2312 Han characters.
awk -v RS='%\n' '
  BEGIN { split("钱钟书 鲁迅 老舍 巴金 吴军 尤瓦尔·赫拉利", authors, " ") }
  { gsub(/\033\[[0-9;]*m/, ""); keep = 0
    for (a in authors) if (index($0, "-- " authors[a]) > 0) keep = 1
    if (keep) { sub(/\n *-- [^\n]*\n?$/, ""); print } }' "$fortunes" | iconv -c -f UTF-8 -t GB2312 |
  awk -f "$tools/gb2312_clauses.awk" | awk '!seen[$0]++' > "$work/clauses"

# Toned pinyin through the lexicon, as the training corpus spells its
# clauses; every fourth spelled clause from the first is a development one.
awk "$(cat "$tools/pinyin_spelling.awk")"'
  { pinyin = spell($0); if (pinyin == "") next
    print ((spelled++ % 4 == 0) ? "dev" : "eval") "\t" pinyin "\t" $0 }' "$language/Pron.txt" "$work/clauses" > "$work/sentences"

# The named variants: every variant espeak-ng lists but m*, f* and klatt*.
espeak-ng --voices=variant | awk 'NR > 1 { sub(/^!v\//, "", $5); print $5 "\t" $4 "\t" substr($3, length($3)) }' |
  grep -v '^\(m[0-9]*\|f[0-9]*\|klatt[0-9]*\)	' | sort -t "$(printf '\t')" -k 1,1 > "$work/voices"
# A variant that espeak-ng cannot select by its file name (a name with a
# blank) or that only sets the speed reads exactly as the plain voice: it is
# no speaker of its own and is left out, with a message.
espeak-ng -v cmn-latn-pinyin -w "$work/plain.wav" "ni3 hao3"
while IFS="$(printf '\t')" read -r file name gender; do
  espeak-ng -v "cmn-latn-pinyin+$file" -w "$work/probe.wav" "ni3 hao3"
  if cmp -s "$work/plain.wav" "$work/probe.wav"; then
    echo "$0: the variant $name reads as the plain voice (left out)" >&2
  else
    printf '%s\t%s\t%s\n' "$file" "$name" "$gender"
  fi
done < "$work/voices" > "$work/distinct"
mv "$work/distinct" "$work/voices"
[ -s "$work/voices" ] || { echo "$0: espeak-ng lists no named voice variants" >&2; exit 1; }

# Jobs: set, utterance id, variant, gender, speed, pitch, pinyin, GB2312 text.
awk -F '\t' -v per_voice="$per_voice" '
  FILENAME ~ /voices/ { v++; file[v] = $1; gender[v] = ($3 == "F" ? "F" : "M"); next }
  { n[$1]++; pinyin[$1, n[$1]] = $2; text[$1, n[$1]] = $3 }
  END {
    split("150 180 210 240", speed, " ")
    for (i = 1; i <= v; i++) {
      set = (i % 4 == 1) ? "dev" : "eval"
      if (n[set] == 0) continue
      voice = ++count[set]
      for (k = 0; k < per_voice; k++) {
        c = ((voice - 1) * per_voice + k) % n[set] + 1
        name = file[i]; gsub(/[^A-Za-z0-9]/, "", name)
        printf "%s\tn%s%03d-%s\t%s\t%s\t%d\t%d\t%s\t%s\n", set, (set == "dev" ? "d" : "e"), k + 1, name,
               file[i], gender[i], speed[k % 4 + 1], (int(k / 4) % 2 ? 60 : 35), pinyin[set, c], text[set, c] } } }
' "$work/voices" "$work/sentences" > "$work/jobs"

render() {
  while IFS="$(printf '\t')" read -r set id voice gender speed pitch pinyin text; do
    lower=$(printf '%s' "$pinyin" | tr 'A-Z' 'a-z')
    espeak-ng -v "cmn-latn-pinyin+$voice" -s "$speed" -p "$pitch" -w "$work/$id.wav" "$lower"
    sox -R -V1 -G "$work/$id.wav" -r 11025 -c 1 -b 16 -e signed-integer "$out/wav/$id.wav"
    rm -f "$work/$id.wav"
  done
}
awk -v jobs="$jobs" -v dir="$work" '{ print > (dir "/part" (NR % jobs)) }' "$work/jobs"
for part in "$work"/part*; do render < "$part" & done
wait

for list in named-dev named; do
  : > "$out/$list.list"
  : > "$out/$list.pinyin"
  : > "$out/$list.gb2312"
done
while IFS="$(printf '\t')" read -r set id voice gender speed pitch pinyin text; do
  [ -f "$out/wav/$id.wav" ] || { echo "$0: $id was not rendered" >&2; exit 1; }
  list=named
  [ "$set" = dev ] && list=named-dev
  speaker=${id#*-}
  printf 'wav/%s.wav\t%s\t%s\t%s\n' "$id" "$speaker" "$gender" "$pinyin" >> "$out/$list.list"
  printf '%s\t%s\n' "$id" "$pinyin" >> "$out/$list.pinyin"
  printf '%s\t%s\n' "$id" "$text" >> "$out/$list.gb2312"
done < "$work/jobs"
echo "$out: $(cut -f 2 "$out/named-dev.list" | sort -u | wc -l) development voices ($(wc -l < "$out/named-dev.list") utterances)," \
  "$(cut -f 2 "$out/named.list" | sort -u | wc -l) evaluation voices ($(wc -l < "$out/named.list") utterances);" \
  "$(grep -c '^dev' "$work/sentences") and $(grep -c '^eval' "$work/sentences") clauses"
