#!/bin/sh
# Prepares the synthetic Mandarin speech corpus of the acoustic model trainer.
#
#   tools/prepare_speech_corpus.sh LANGUAGE-FOLDER OUT-DIR [TRAIN-SENTENCES [HELD-OUT-SENTENCES [DEV-SENTENCES]]]
#
# LANGUAGE-FOLDER holds "Pron.txt" and "Syllable" of tools/build_language_data
# (GB2312). Sentences come from the Chinese manual pages (manpages-zh), cut
# into clauses of 4 to 12 characters, turned into toned pinyin through the
# lexicon (longest words first, each word's first pronunciation); clauses
# with a character outside the lexicon are left out. espeak-ng (voice
# cmn-latn-pinyin) reads them; sox makes 11025 Hz, mono, 16-bit PCM waves.
# Training speakers are espeak-ng's m*, f* and klatt* variants, each plain
# and warped WARPS - 1 times (default 8 voices per variant: other vocal
# tract lengths and formants), at speeds and pitches drawn
# for each utterance, with sox effects (silence at the edges, level, band
# limits, reverberation, breath, noise) on half of what they say. They read the
# training clauses and every syllable of "Syllable" (three at a time), each
# clause and each group of syllables by READERS speakers (default 2); plain
# variants read the training voices' own held-out clauses, and others again
# the clauses of a development set. espeak-ng's named variants never read a
# training utterance: they are the held-out voices of
# tools/prepare_speech_heldout_voices.sh. The manual pages give 43,834
# clauses; the default of 14,000 training clauses read twice is 17 hours
# of training speech. JOBS (default 3) renders in parallel. Writes
# OUT-DIR/train.list, heldout.list and dev.list (wave, speaker, gender,
# toned pinyin), transcripts as toned pinyin (*.pinyin) and as GB2312 text
# (*.gb2312), and the waves under OUT-DIR/wav.
# The same inputs give the same corpus.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: $0 LANGUAGE-FOLDER OUT-DIR [TRAIN-SENTENCES [HELD-OUT-SENTENCES [DEV-SENTENCES]]]" >&2
  exit 2
fi
language=$1
out=$2
train_count=${3:-14000}
held_count=${4:-60}
dev_count=${5:-60}
readers=${READERS:-2}
warps=${WARPS:-8}
jobs=${JOBS:-3}
. "$(dirname "$0")/script_checks.sh"
require_count READERS "$readers" speakers
require_count WARPS "$warps" "voices per variant"
require_tools espeak-ng sox soxi iconv zcat
for file in "$language/Pron.txt" "$language/Syllable"; do
  [ -f "$file" ] || { echo "$0: $file is missing (build the language data first)" >&2; exit 1; }
done
pages=/usr/share/man/zh_CN
[ -d "$pages" ] || { echo "$0: $pages is missing (install manpages-zh)" >&2; exit 1; }

export LC_ALL=C
tools=$(dirname "$0")
mkdir -p "$out/wav"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Clauses of the manual pages' text lines.
find "$pages" -name '*.gz' | sort | while read -r page; do zcat "$page"; done |
  grep -v '^\.\\"' | iconv -c -f UTF-8 -t GB2312 | awk -f "$tools/gb2312_clauses.awk" | sort -u > "$work/clauses"

# Toned pinyin through the lexicon. The held-out and development clauses
# are every tenth and every tenth but five of an even spread of 3,120
# clauses over the pages, whatever the size of the training set, so that
# their figures compare across corpora; the training clauses are an even
# spread of all the other clauses.
awk -v train="$train_count" -v held="$held_count" -v dev="$dev_count" "$(cat "$tools/pinyin_spelling.awk")"'
  { clause[++total] = $0 }
  END {
    spread = 3120; if (spread < 10 * held) spread = 10 * held; if (spread < 10 * dev) spread = 10 * dev
    step = total / spread; if (step < 1) step = 1
    for (k = 1; k <= total && (h < held || d < dev); k += step) {
      c = int(k); pinyin = spell(clause[c])
      if (pinyin == "") continue
      ++seen
      if (seen % 10 == 0 && h < held) { print "held\t" ++h "\t" pinyin "\t" clause[c]; taken[c] = 1 }
      else if (seen % 10 == 5 && d < dev) { print "dev\t" ++d "\t" pinyin "\t" clause[c]; taken[c] = 1 } }
    for (c = 1; c <= total; c++) if (!(c in taken)) rest[++others] = c
    step = others / train; if (step < 1) step = 1
    for (k = 1; k <= others && t < train; k += step) {
      c = rest[int(k)]; pinyin = spell(clause[c])
      if (pinyin != "") print "train\t" ++t "\t" pinyin "\t" clause[c] } }' "$language/Pron.txt" "$work/clauses" > "$work/sentences"

# espeak-ng reads a copy of its data folder whose voice folder holds the
# m*, f* and klatt* variants and the warped ones, and no other voices: the
# named variants are not there to be read by mistake, and espeak-ng lists at
# most 349 voices and silently drops the rest (a variant it does not find
# reads with the plain voice).
data=$(espeak-ng --version | sed -n 's/.*Data at: *//p')
[ -d "$data/voices/!v" ] || { echo "$0: espeak-ng's voice variants are missing" >&2; exit 1; }
mkdir -p "$work/espeak-ng-data/voices/!v"
for entry in "$data"/*; do
  [ "${entry##*/}" = voices ] || ln -s "$entry" "$work/espeak-ng-data/"
done

# Training speakers: name, espeak voice variant, gender. Only the m*, f* and
# klatt* variants and what is made of them read training utterances (the
# named variants are the held-out voices of
# tools/prepare_speech_heldout_voices.sh). Each of them reads plain, and
# WARPS - 1 times warped (VARIANTvN): the vocal tract shorter or longer (every
# formant frequency scaled by one factor from 84 % to 118 %), each of the
# first five formants moved a little on its own (94 % to 106 %) and made
# weaker or stronger (80 % to 125 %). Each keeps its variant's pitch range:
# ranges of their own (lowest 50 to 260 Hz, highest 1.1 to 1.7 times that)
# made the tones of many training utterances too flat or too high for the
# front end's pitch feature, and the models' tones worse.
ls "$data/voices/!v" | grep -x 'm[0-9]*\|f[0-9]*\|klatt[0-9]*' > "$work/families"
[ -s "$work/families" ] || { echo "$0: espeak-ng has no m*, f* or klatt* variants" >&2; exit 1; }
while read -r base; do cp "$data/voices/!v/$base" "$work/espeak-ng-data/voices/!v/"; done < "$work/families"
: > "$work/train_speakers"
seed=0
while read -r base; do
  gender=M
  grep -qi '^gender *female' "$data/voices/!v/$base" && gender=F
  printf '%s\t%s\t%s\n' "$base" "$base" "$gender" >> "$work/train_speakers"
  for n in $(seq 1 $((warps - 1))); do
    seed=$((seed + 1))
    awk -v name="${base}v$n" -v seed="$seed" '
      function uniform(low, high) { return low + (high - low) * rand() }
      BEGIN { srand(seed); tract = uniform(0.84, 1.18)
        for (f = 0; f <= 8; f++) { freq[f] = 100; height[f] = 100; width[f] = 100 } }
      $1 == "name" { next }
      $1 == "formant" { freq[$2] = $3; height[$2] = $4; width[$2] = $5; next }
      { print }
      END {
        print "name " name
        for (f = 0; f <= 8; f++) {
          move = (f >= 1 && f <= 5) ? uniform(0.94, 1.06) : 1
          strength = (f >= 1 && f <= 5) ? uniform(0.8, 1.25) : 1
          printf "formant %d %d %d %d\n", f, freq[f] * tract * move + 0.5, height[f] * strength + 0.5, width[f] } }' \
      "$data/voices/!v/$base" > "$work/espeak-ng-data/voices/!v/${base}v$n"
    printf '%s\t%s\t%s\n' "${base}v$n" "${base}v$n" "$gender" >> "$work/train_speakers"
  done
done < "$work/families"
speakers=$(wc -l < "$work/train_speakers")
[ "$readers" -le "$speakers" ] ||
  { echo "$0: READERS is $readers, but there are only $speakers training speakers" >&2; exit 2; }
# The training voices' own held-out and development clauses: name, variant,
# gender, speed, pitch; plain variants, no effects.
cat > "$work/held_speakers" <<'SPEAKERS'
m4	m4	M	175	42
f4	f4	F	185	70
SPEAKERS
cat > "$work/dev_speakers" <<'SPEAKERS'
m7	m7	M	200	33
k2	klatt2	F	170	72
SPEAKERS

# Jobs: set, utterance id, voice, gender, speed, pitch, effects, pinyin,
# what espeak-ng reads, GB2312 text. The syllables alone go in threes, read
# without pauses (the transcripts have no silence between syllables). Every
# training utterance is read at a speed of 115 to 290 words a minute and a
# pitch of 20 to 80, and in half of them sox changes what espeak-ng said
# (the effects field, "-" for none; effects on every utterance made the
# models worse on clean speech and on the tones): silence of 20 to 400 ms at both edges, a level from -10 to
# +3 dB, and in some utterances band limits (a high-pass edge of 100 to
# 400 Hz, a low-pass edge of 3 to 5 kHz), reverberation, a breath before the
# speech, or white, pink or brown noise 32 to 55 dB below full scale.
awk -F '\t' -v readers="$readers" '
  function uniform(low, high) { return low + (high - low) * rand() }
  function effects(    text, kinds) {
    text = sprintf("pad %.2f %.2f", uniform(0.02, 0.4), uniform(0.02, 0.4))
    if (rand() < 0.3) text = text sprintf(" sinc %d-%d", uniform(100, 400), uniform(3000, 5000))
    if (rand() < 0.15) text = text sprintf(" reverb %d 50 %d", uniform(10, 40), uniform(20, 70))
    text = text sprintf(" gain %.1f", uniform(-10, 3))
    split("whitenoise pinknoise brownnoise", kinds, " ")
    text = text (rand() < 0.2 ? " breath" : " -")
    text = text (rand() < 0.3 ? sprintf(" %s %d", kinds[int(rand() * 3) + 1], uniform(32, 55)) : " - 0")
    return text }
  function reader(s, id, pinyin, spoken, text,    changed) {
    changed = rand() < 0.5 ? effects() : "-"
    printf "train\t%s-%s\t%s\t%s\t%d\t%d\t%s\t%s\t%s\t%s\n", id, tname[s], tvoice[s], tgender[s],
           uniform(115, 290), uniform(20, 80), changed, pinyin, spoken, text }
  BEGIN { srand(20261212) }
  FILENAME ~ /train_speakers/ { tn++; tname[tn] = $1; tvoice[tn] = $2; tgender[tn] = $3; next }
  FILENAME ~ /held_speakers/ { hn++; hname[hn] = $1; hline[hn] = $2 "\t" $3 "\t" $4 "\t" $5; next }
  FILENAME ~ /dev_speakers/ { dn++; dname[dn] = $1; dline[dn] = $2 "\t" $3 "\t" $4 "\t" $5; next }
  FILENAME ~ /sentences/ {
    if ($1 == "train") for (k = 0; k < readers; k++) { s = ($2 - 1 + k * int(tn / readers)) % tn + 1
      reader(s, sprintf("s%05d", $2), $3, $3, $4) }
    else if ($1 == "held") for (s = 1; s <= hn; s++) printf "held\th%04d-%s\t%s\t-\t%s\t%s\t%s\n", $2, hname[s], hline[s], $3, $3, $4
    else for (s = 1; s <= dn; s++) printf "dev\td%04d-%s\t%s\t-\t%s\t%s\t%s\n", $2, dname[s], dline[s], $3, $3, $4
    next }
  function group() { if (n == 0) return; g++
    for (k = 0; k < readers; k++) { s = (g - 1 + k * int(tn / readers)) % tn + 1
      reader(s, sprintf("y%04d", g), said, said, "") }
    n = 0; said = "" }
  /^%BEGIN/ { inside = 1; next }
  /^%END/ { inside = 0; group(); next }
  inside && NF > 0 && $0 !~ /^#/ { split($0, f, " ")
    said = said (n ? " " : "") f[1]; if (++n == 3) group() }
' "$work/train_speakers" "$work/held_speakers" "$work/dev_speakers" "$work/sentences" "$language/Syllable" > "$work/jobs"

export ESPEAK_DATA_PATH="$work"
espeak-ng --voices=variant > "$work/listed"
cut -f 2 "$work/train_speakers" "$work/held_speakers" "$work/dev_speakers" | sort -u > "$work/variants"
while read -r variant; do
  grep -q " !v/$variant\( \|\$\)" "$work/listed" ||
    { echo "$0: espeak-ng does not list the voice variant $variant" >&2; exit 1; }
done < "$work/variants"

# espeak-ng's 22,050 Hz wave, the effects at that rate, then 11025 Hz.
render() {
  while IFS="$(printf '\t')" read -r set id voice gender speed pitch effects pinyin spoken text; do
    lower=$(printf '%s' "$spoken" | tr 'A-Z' 'a-z')
    espeak-ng -v "cmn-latn-pinyin+$voice" -s "$speed" -p "$pitch" -w "$work/$id.wav" "$lower"
    if [ "$effects" != - ]; then
      set -- $effects
      shaping=""
      while [ "$1" != gain ]; do
        case $1 in
          pad) shaping="$shaping pad $2 $3"; shift 3 ;;
          sinc) shaping="$shaping sinc $2"; shift 2 ;;
          reverb) shaping="$shaping reverb $2 $3 $4"; shift 4 ;;
          *) echo "$0: $id: unknown effect $1" >&2; exit 1 ;;
        esac
      done
      level=$2 breath=$3 noise=$4 below=$5
      sox -R -V1 "$work/$id.wav" "$work/$id.shaped.wav" $shaping gain "$level"
      if [ "$breath" = breath ]; then
        sox -R -V1 -n -r 22050 -c 1 -b 16 "$work/$id.breath.wav" synth 0.3 pinknoise band 1500 1200 \
          fade q 0.1 0.3 0.15 gain -30
        sox -R -V1 "$work/$id.breath.wav" "$work/$id.shaped.wav" "$work/$id.wav"
      else
        mv "$work/$id.shaped.wav" "$work/$id.wav"
      fi
      if [ "$noise" != - ]; then
        length=$(soxi -D "$work/$id.wav")
        sox -R -V1 -m "$work/$id.wav" "|sox -R -n -r 22050 -c 1 -p synth $length $noise gain -$below" \
          "$work/$id.noisy.wav"
        mv "$work/$id.noisy.wav" "$work/$id.wav"
      fi
      rm -f "$work/$id.shaped.wav" "$work/$id.breath.wav"
    fi
    sox -R -V1 -G "$work/$id.wav" -r 11025 -c 1 -b 16 -e signed-integer "$out/wav/$id.wav"
    rm -f "$work/$id.wav"
  done
}
awk -v jobs="$jobs" -v dir="$work" '{ print > (dir "/part" (NR % jobs)) }' "$work/jobs"
for part in "$work"/part*; do render < "$part" & done
wait

for list in train heldout dev; do
  : > "$out/$list.list"
  : > "$out/$list.pinyin"
  : > "$out/$list.gb2312"
done
while IFS="$(printf '\t')" read -r set id voice gender speed pitch effects pinyin spoken text; do
  [ -f "$out/wav/$id.wav" ] || { echo "$0: $id was not rendered" >&2; exit 1; }
  list=$set
  [ "$set" = held ] && list=heldout
  speaker=${id#*-}
  printf 'wav/%s.wav\t%s\t%s\t%s\n' "$id" "$speaker" "$gender" "$pinyin" >> "$out/$list.list"
  printf '%s\t%s\n' "$id" "$pinyin" >> "$out/$list.pinyin"
  [ -z "$text" ] || printf '%s\t%s\n' "$id" "$text" >> "$out/$list.gb2312"
done < "$work/jobs"
echo "$out: $(wc -l < "$out/train.list") training, $(wc -l < "$out/heldout.list") held-out and $(wc -l < "$out/dev.list") development utterances"
