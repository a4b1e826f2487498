# Makes a family of TrueType fonts for the tests of diaset-font: each glyph a box, for the
# printable ASCII characters and the letters named, one font a face.
#
#   fontforge -lang=py -script make-font.py FOLDER FAMILY LETTERS FACE...
#
# LETTERS are code points in hexadecimal, separated by commas; a FACE is its style, "Regular",
# "Bold", "Italic" or "Bold Italic", and after a colon what is wrong with it: "restricted" (its
# licence forbids embedding it) or "damaged" (its glyf table, which holds the outlines, is said
# to be empty).
import os
import struct
import sys

import fontforge


def damage(path):
    with open(path, "r+b") as font:
        data = bytearray(font.read())
        tables = struct.unpack(">H", data[4:6])[0]
        for at in range(12, 12 + 16 * tables, 16):
            if data[at:at + 4] == b"glyf":
                struct.pack_into(">I", data, at + 12, 0)
        font.seek(0)
        font.write(data)


def make(folder, family, codes, face):
    style, _, fault = face.partition(":")
    bold, italic = "Bold" in style, "Italic" in style
    font = fontforge.font()
    font.familyname = family
    font.fullname = "%s %s" % (family, style)
    font.fontname = "BoxTest-" + style.replace(" ", "")
    font.weight = "Bold" if bold else "Regular"
    font.os2_weight = 700 if bold else 400
    font.macstyle = (1 if bold else 0) | (2 if italic else 0)
    font.italicangle = -12.0 if italic else 0.0
    for field, value in (("Family", family), ("SubFamily", style), ("Fullname", font.fullname)):
        font.appendSFNTName("English (US)", field, value)
    if fault == "restricted":
        font.os2_fstype = 0x0002
    for code in codes:
        glyph = font.createChar(code)
        pen = glyph.glyphPen()
        for point in ((100, 0), (100, 500), (400, 500), (400, 0)):
            (pen.lineTo if point != (100, 0) else pen.moveTo)(point)
        pen.closePath()
        glyph.width = 500
    font.createChar(0x20).width = 250
    path = os.path.join(folder, style.replace(" ", "") + ".ttf")
    font.generate(path)
    if fault == "damaged":
        damage(path)


def main(argv):
    folder, family, letters = argv[1:4]
    codes = list(range(0x21, 0x7F)) + [int(code, 16) for code in letters.split(",") if code]
    os.makedirs(folder, exist_ok=True)
    for face in argv[4:]:
        make(folder, family, codes, face)


main(sys.argv)
