# Toned pinyin of GB2312 clauses through the lexicon, for the speech
# corpora: the program text of an awk run whose first file is the language
# folder's "Pron.txt" (each word's first pronunciation is kept), followed by
# the rules of the run, which call spell(clause): the clause's syllables,
# blank-separated, longest words first, or "" when a character is not in the
# lexicon. Run with LC_ALL=C.
function spell(text,    pinyin, i, len, found) {
  pinyin = ""
  for (i = 1; i <= length(text); ) {
    found = 0
    for (len = 16; len >= 2 && !found; len -= 2)
      if (i + len - 1 <= length(text) && (substr(text, i, len) in pron)) {
        pinyin = pinyin (pinyin == "" ? "" : " ") pron[substr(text, i, len)]; i += len; found = 1 }
    if (!found) return "" }
  return pinyin }
FNR == NR { if (FNR > 2 && NF == 2 && !($2 in pron)) { split($1, alt, "/"); gsub("-", " ", alt[1]); pron[$2] = alt[1] }; next }
