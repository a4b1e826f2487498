# Keeps of a Type 1 font, as t1disasm writes it, the glyphs a groff font description lists, the
# subroutines they call and what every Type 1 font holds (.notdef, OtherSubrs, and Subrs 0 to 4,
# which flex and hint replacement call by number); the subroutines kept are numbered anew from
# 5 on, and the Encoding is the description's. Each glyph's program is kept as it is but for
# the numbers of the subroutines it calls, so its outline, hints and width do not change. t1asm
# makes a font of what it prints.
#
#   awk [-v font=NAME] -f subset-type1.awk DESCRIPTION DISASSEMBLY
#
# NAME is the font's, for the errors (by default, DISASSEMBLY's file name).
# The description's charset gives each glyph's code in its fourth column and PostScript name in
# its fifth. What this cannot follow (a subroutine named by a number it computes, a glyph built
# of two others with seac) is an error, not a font that draws otherwise.

function fail(message) {
  printf "subset-type1: %s: %s\n", font != "" ? font : FILENAME, message >"/dev/stderr"
  failed = 1
  exit 1
}

# The subroutines one line of a program calls: "N callsubr", "H 4 callsubr" (hint replacement:
# Subr 4 calls H), "A B C 0 callsubr" (the end of a flex). Each found goes into the list.
function calls(line, list,    f, n) {
  n = words(line, f)
  if (f[n] == "seac") fail("a glyph built with seac, whose parts this cannot follow")
  if (f[n] != "callsubr") return 0
  if (n < 2 || f[n - 1] !~ /^[0-9]+$/) return -1
  list[f[n - 1]] = 1
  if (f[n - 1] == 4) {
    if (n < 3 || f[n - 2] !~ /^[0-9]+$/) return -1
    list[f[n - 2]] = 1
  }
  return 1
}

# The words of a line of a program, into f; how many.
function words(line, f,    text) {
  text = line
  sub(/^[ \t]+/, "", text)
  return split(text, f, /[ \t]+/)
}

# The line with its subroutine numbers renumbered.
function renumbered(line,    f, n, i, out) {
  n = words(line, f)
  if (f[n] != "callsubr") return line
  if (f[n - 1] + 0 >= 5) f[n - 1] = number[f[n - 1]]
  else if (f[n - 1] == 4 && f[n - 2] + 0 >= 5) f[n - 2] = number[f[n - 2]]
  out = f[1]
  for (i = 2; i <= n; ++i) out = out " " f[i]
  return line ~ /^\t/ ? "\t" out : out
}

# The description: the glyphs and their codes, from its charset on (a line of two fields names
# the glyph of the line before it again).
FNR == NR {
  if ($1 == "charset") { in_charset = 1; next }
  if (in_charset && NF >= 5 && $3 != "") { code[$5] = $4; glyphs[++glyph_count] = $5 }
  next
}

# The font, in parts: before the Encoding, the Encoding, up to the Subrs, each Subr, between the
# Subrs and the CharStrings, each glyph, and the end.
part == "" { part = "head" }
part == "head" && /^\/Encoding 256 array/ { head[++head_lines] = $0; part = "encoding"; next }
part == "head" { head[++head_lines] = $0; next }
part == "encoding" {
  if ($0 ~ /^dup [0-9]+ ?\/[^ ]+ put$/) next
  if ($0 ~ /readonly def$/) { after_encoding[++after_encoding_lines] = $0; part = "private"; next }
  head[++head_lines] = $0
  next
}
part == "private" && /^\/Subrs [0-9]+ array$/ { part = "subrs"; next }
part == "private" { after_encoding[++after_encoding_lines] = $0; next }
part == "subrs" && /^dup [0-9]+ \{$/ {
  subr = $2
  subr_body[subr] = ""
  if (subr + 0 > last_subr) last_subr = subr + 0
  next
}
part == "subrs" && /^[ \t]*\}[ \t]*(NP|\||noaccess put)$/ { subr = ""; subr_end = $0; next }
part == "subrs" && subr != "" { subr_body[subr] = subr_body[subr] $0 "\n"; next }
part == "subrs" && /\/CharStrings [0-9]+ dict/ {
  charstrings_line = $0
  part = "charstrings"
  next
}
part == "subrs" { between[++between_lines] = $0; next }
part == "charstrings" && /^\/[^ ]+ \{$/ { glyph = substr($1, 2); glyph_body[glyph] = ""; next }
part == "charstrings" && /^[ \t]*\}[ \t]*(ND|\|-|noaccess def)$/ {
  glyph = ""
  glyph_end = $0
  next
}
part == "charstrings" && glyph != "" { glyph_body[glyph] = glyph_body[glyph] $0 "\n"; next }
part == "charstrings" { part = "tail" }
part == "tail" { tail[++tail_lines] = $0 }

END {
  if (failed) exit 1
  if (glyph_count == 0) fail("the description lists no glyph")
  if (part != "tail") fail("not a Type 1 font as t1disasm writes it")
  if (subr_body[4] !~ /1 3 callothersubr/) fail("Subr 4 is not the one of hint replacement")

  # The subroutines the kept glyphs call, and those they call in turn.
  keep[".notdef"] = 1
  for (i = 1; i <= glyph_count; ++i) keep[glyphs[i]] = 1
  for (s = 0; s <= 4; ++s) wanted[s] = 1
  for (g in keep) {
    if (!(g in glyph_body)) fail("the font has no glyph " g)
    n = split(glyph_body[g], lines, "\n")
    for (i = 1; i <= n; ++i)
      if (calls(lines[i], wanted) < 0) fail("glyph " g " calls a subroutine by a computed number")
  }
  do {
    more = 0
    for (s in wanted) {
      if (s in followed) continue
      followed[s] = 1
      more = 1
      if (!(s in subr_body)) fail("no Subr " s)
      n = split(subr_body[s], lines, "\n")
      for (i = 1; i <= n; ++i)
        if (calls(lines[i], wanted) < 0 && s != 4)
          fail("Subr " s " calls a subroutine by a computed number")
    }
  } while (more)

  # The new numbers: 0 to 4 stay, the rest follow in their old order.
  subr_count = 5
  for (s = 0; s <= 4; ++s) number[s] = s
  for (s = 5; s <= last_subr; ++s)
    if (s in wanted) number[s] = subr_count++

  for (i = 1; i <= head_lines; ++i) print head[i]
  for (g in keep)
    if (g in code) codes[code[g]] = g
  for (c = 0; c < 256; ++c)
    if (c in codes) printf "dup %d/%s put\n", c, codes[c]
  for (i = 1; i <= after_encoding_lines; ++i) print after_encoding[i]
  printf "/Subrs %d array\n", subr_count
  for (s = 0; s <= last_subr; ++s) {
    if (!(s in wanted)) continue
    printf "dup %d {\n", number[s]
    n = split(subr_body[s], lines, "\n")
    for (i = 1; i < n; ++i) print renumbered(lines[i])
    print subr_end
  }
  for (i = 1; i <= between_lines; ++i) print between[i]
  sub(/\/CharStrings [0-9]+ dict/, "/CharStrings " (glyph_count + 1) " dict", charstrings_line)
  print charstrings_line
  # .notdef first, then the glyphs in the description's order.
  names[0] = ".notdef"
  for (i = 1; i <= glyph_count; ++i) names[i] = glyphs[i]
  for (i = 0; i <= glyph_count; ++i) {
    printf "/%s {\n", names[i]
    n = split(glyph_body[names[i]], lines, "\n")
    for (j = 1; j < n; ++j) print renumbered(lines[j])
    print glyph_end
  }
  for (i = 1; i <= tail_lines; ++i) print tail[i]
}
