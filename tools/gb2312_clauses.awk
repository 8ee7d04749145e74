# Clauses of GB2312 text for the speech corpora: runs of 4 to 12 GB2312 Han
# characters (lead bytes 0xB0-0xF7) of each line, one a line; everything
# else (other double-byte characters, ASCII) separates them. Run with
# LC_ALL=C, so that awk counts bytes.
BEGIN { for (i = 128; i < 256; i++) code[sprintf("%c", i)] = i }
function flush() { if (n >= 4 && n <= 12) print run; run = ""; n = 0 }
{ for (i = 1; i <= length($0); i++) {
    c = substr($0, i, 1)
    if (code[c] >= 176 && code[c] <= 247 && i < length($0)) { run = run substr($0, i, 2); n++; i++ }
    else { if (code[c] >= 161) i++; flush() } }
  flush() }
