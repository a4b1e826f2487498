# Converts one installed font to a Type 1 font (PFA) with its AFM metrics, for afmtodit:
#
#   fontforge -lang=py -script convert.py FONT INDEX OUT SUBSET LETTERS NAME TEXT_ENCODING
#
# FONT is the font's file and INDEX its face in it (a collection holds several); OUT the path
# of the results without extension (OUT.pfa, OUT.afm, OUT.enc); SUBSET "subset" or "all";
# LETTERS the Vietnamese letters' code points, in hexadecimal, separated by commas; NAME the
# groff font's name, which the PostScript name ends in, that no other font (a designed twin made
# of the same font, or another subset of it) is taken for this one; TEXT_ENCODING groff's
# text.enc, whose codes of ASCII the font keeps.
#
# Prints the letters of LETTERS the font lacks, in UTF-8, separated by spaces, and writes those
# it holds, as groff's escapes, one a line, in OUT.held, and to OUT.kerned how many kerning
# pairs of the letters it added and how many of the font's own it eased (kerning.py, beside this
# script). Exits 3 where the font's licence forbids embedding it, 2 on any other fault, with the
# reason on stderr.
import os
import re
import sys

import fontforge

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kerning  # noqa: E402 (found beside this script)

RESTRICTED = 3
FAULT = 2

# PostScript and PDF hold a name to this many characters, and take none of these in it.
NAME_MAX = 127
NOT_IN_NAME = re.compile(r"[^!-~]|[][(){}<>/%]")

# What a document in Vietnamese and the other Latin-script languages sets: Latin with its
# accented letters, the accents themselves (the fallback drawings set them over a bare letter),
# punctuation, dashes, quotes and the signs of running text. Inclusive ranges.
SUBSET = [
    (0x0020, 0x007E), (0x00A0, 0x017F),  # ASCII, Latin-1, Latin Extended-A
    (0x0192, 0x0192), (0x01A0, 0x01B0), (0x01CD, 0x01DC), (0x01E6, 0x01E7), (0x01EA, 0x01EB),
    (0x01FA, 0x01FF), (0x0218, 0x021B), (0x0237, 0x0237),  # Latin Extended-B in use
    (0x02BB, 0x02BC), (0x02C6, 0x02C7), (0x02C9, 0x02C9), (0x02D8, 0x02DD),  # spacing accents
    (0x0300, 0x0304), (0x0306, 0x030C), (0x0323, 0x0323), (0x0327, 0x0328),  # combining ones
    (0x1E9E, 0x1E9E), (0x1EA0, 0x1EF9),  # capital sharp s, Vietnamese
    (0x2010, 0x2026), (0x2030, 0x2030), (0x2039, 0x203A), (0x2044, 0x2044),
    (0x20AB, 0x20AC), (0x2116, 0x2116), (0x2122, 0x2122), (0x2212, 0x2212),
    (0xFB00, 0xFB04),  # the f-ligatures
]

# The f-ligatures by the names afmtodit takes as groff's ligatures, and the other names fonts
# give them.
LIGATURES = {
    0xFB00: "ff", 0xFB01: "fi", 0xFB02: "fl", 0xFB03: "ffi", 0xFB04: "ffl",
}
LIGATURE_NAMES = {
    "f_f": "ff", "f_i": "fi", "f_l": "fl", "f_f_i": "ffi", "f_f_l": "ffl",
    "ff": "ff", "fi": "fi", "fl": "fl", "ffi": "ffi", "ffl": "ffl",
}

# The accents the fallback drawings set, then the signs of running text most used: given codes
# below 256 after ASCII and the Vietnamese letters, where every PDF writer reaches them.
FIRST = [
    0x00B4, 0x02C6, 0x02DC, 0x02D8, 0x02D9, 0x2018, 0x2019, 0x201C, 0x201D, 0x2013, 0x2014,
    0x2026, 0x2022, 0x00AB, 0x00BB, 0x00A9, 0x00B0, 0x00B7, 0x00A7, 0x00D7, 0x2039, 0x203A,
    0x00A8, 0x00AF, 0x00B8, 0x02DA, 0x02C7, 0x02DB, 0x02DD, 0x20AC, 0x2212, 0x00A0,
]


def fail(status, message):
    print(message, file=sys.stderr)
    sys.exit(status)


def open_font(path, index):
    names = fontforge.fontsInFile(path)
    if len(names) > 1:
        if index >= len(names):
            fail(FAULT, "%s holds no face %d" % (path, index))
        path = "%s(%s)" % (path, names[index])
    font = fontforge.open(path, ("fstypepermitted",))
    # A Type 1 font keeps its kerning in an AFM beside it, or in TeX's tree.
    stem, extension = os.path.splitext(os.path.basename(path))
    if extension.lower() in (".pfb", ".pfa", ".t1"):
        for afm in type1_metrics(os.path.dirname(path), stem):
            font.mergeFeature(afm)
            break
    return font


def type1_metrics(folder, stem):
    yield from (p for p in [os.path.join(folder, stem + ".afm")] if os.path.isfile(p))
    for root in ("/usr/share/texmf/fonts/afm", "/usr/share/texlive/texmf-dist/fonts/afm",
                 "/usr/local/share/texmf/fonts/afm"):
        for where, _, files in os.walk(root):
            if stem + ".afm" in files:
                yield os.path.join(where, stem + ".afm")


def wanted(code):
    return any(low <= code <= high for low, high in SUBSET)


def keep_set(font, everything):
    keep = set()
    for glyph in font.glyphs():
        name = glyph.glyphname
        if name == ".notdef" or everything or LIGATURE_NAMES.get(name):
            keep.add(name)
        elif glyph.unicode >= 0 and wanted(glyph.unicode):
            keep.add(name)
    # The glyphs a kept one is made of.
    todo = list(keep)
    while todo:
        for reference in font[todo.pop()].references:
            if reference[0] not in keep:
                keep.add(reference[0])
                todo.append(reference[0])
    return keep


def ps_name(glyph):
    """The name afmtodit maps to groff's: the Adobe Glyph List's for new fonts (ghostscript
    takes a standard accent by no other), else uniXXXX, and groff's names of the ligatures."""
    if glyph.unicode in LIGATURES:
        return LIGATURES[glyph.unicode]
    if glyph.unicode < 0:
        return LIGATURE_NAMES.get(glyph.glyphname, glyph.glyphname)
    return fontforge.nameFromUnicode(glyph.unicode)


def rename(font):
    taken = {}
    for glyph in list(font.glyphs()):
        name = ps_name(glyph)
        if name == glyph.glyphname or glyph.glyphname == ".notdef":
            continue
        if name in taken or (name in font and font[name] is not glyph and
                             ps_name(font[name]) == name):
            continue
        # A glyph that holds the name now gives it up first.
        if name in font:
            font[name].glyphname = name + ".old"
        glyph.glyphname = name
        taken[name] = glyph


def by_code(font):
    """The glyphs that draw something, by their characters."""
    return {g.unicode: g.glyphname for g in font.glyphs() if g.unicode >= 0 and
            (g.isWorthOutputting() or g.unicode == 0x20)}


def encoding(font, letters, text_encoding):
    """The codes of the glyphs: the printable ASCII codes as groff's text encoding has them
    (gropdf sets an input character by its code, and groff sets ' as a right quote, ` as a left
    one, ^ and ~ as accents); then the rest of ASCII, the Vietnamese letters and FIRST in the
    codes left below 256; the rest afmtodit numbers from 256 on."""
    glyphs = by_code(font)
    names = {g.glyphname for g in font.glyphs() if g.unicode in glyphs}
    codes = {}
    with open(text_encoding) as enc:
        for line in enc:
            fields = line.split()
            if (len(fields) == 2 and fields[1].isdigit() and 0x20 <= int(fields[1]) < 0x7F and
                    fields[0] in names):
                codes[fields[0]] = int(fields[1])
    free = [c for c in range(1, 0x100) if c not in codes.values() and not 0x20 <= c < 0x7F]
    for code in list(range(0x20, 0x7F)) + list(letters) + FIRST:
        if code in glyphs and free and glyphs[code] not in codes:
            codes[glyphs[code]] = free.pop(0)
    for ligature in LIGATURES.values():
        if ligature in font and free and ligature not in codes:
            codes[ligature] = free.pop(0)
    return codes


def groff_escape(character):
    return "\\[u%04X]" % ord(character)


def ascii_metrics(path):
    """Writes the metrics in ASCII: afmtodit copies the font's names, version and notices into
    the description's comments, and groff 1.23 and later read any other byte in a description
    as an invalid input character, on every run that reads it. Each other character
    becomes groff's escape for it, a byte that is not UTF-8 that of U+FFFD."""
    with open(path, "rb") as afm:
        text = afm.read().decode("utf-8", "replace")
    with open(path, "w", encoding="ascii") as afm:
        afm.write("".join(c if " " <= c <= "~" or c in "\t\n\r" else groff_escape(c)
                          for c in text))


def main(argv):
    if len(argv) != 8:
        fail(FAULT, "usage: convert.py FONT INDEX OUT SUBSET LETTERS NAME TEXT_ENCODING")
    path, index, out, subset, letters, name, text_encoding = argv[1:]
    index = int(index)
    letters = [int(code, 16) for code in letters.split(",")]
    font = open_font(path, index)
    # Bit 1 of OpenType's fsType: restricted licence, no embedding.
    if font.os2_fstype & 0x0002:
        fail(RESTRICTED, "its licence forbids embedding it (fsType 0x%04X)" % font.os2_fstype)
    keep = keep_set(font, subset == "all")
    for glyph in list(font.glyphs()):
        if glyph.glyphname not in keep:
            font.removeGlyph(glyph)
    rename(font)
    glyphs = by_code(font)
    missing = [code for code in letters if code not in glyphs]
    codes = encoding(font, letters, text_encoding)
    with open(out + ".enc", "w") as enc:
        for glyph, code in sorted(codes.items(), key=lambda item: item[1]):
            enc.write("%s %d\n" % (glyph, code))
    own = NOT_IN_NAME.sub("", font.fontname)
    font.fontname = "%s-%s" % (own[:NAME_MAX - 1 - len(name)], name)
    font.encoding = "UnicodeBmp"
    # The AFM holds the kerning of every pair, class kerning flattened. Coordinates rounded to
    # the font's units, the font is a third of its size (TrueType's converted curves else keep
    # fractions), and no point moves by more than half a unit.
    font.generate(out + ".pfa", flags=("afm", "round"))
    for made in (".pfa", ".afm"):
        if not os.path.isfile(out + made):
            fail(FAULT, "fontforge made no %s%s" % (out, made))
    ascii_metrics(out + ".afm")
    with open(out + ".kerned", "w") as kerned:
        kerned.write("%d %d\n" % kerning.complete(font, out + ".afm", letters))
    with open(out + ".held", "w") as held:
        held.writelines(groff_escape(chr(code)) + "\n" for code in letters if code in glyphs)
    sys.stdout.buffer.write((" ".join(chr(code) for code in missing) + "\n").encode("utf-8"))


main(sys.argv)
