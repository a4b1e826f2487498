# Kerns each Vietnamese letter as its bare letter is kerned, where the font kerns the pair with
# the bare letter but not with the letter: designers kern by class, an accented letter with its
# bare one, but many fonts' tables hold only some of the pairs (TeX Gyre Termes kerns V with ê,
# not with ề). The kern is eased where the letter's marks would come closer to the other
# letter's ink than CLEARANCE (the circumflex of ề after V stands where V is widest), and so is
# the font's own kern of a letter where its marks would touch (TeX Gyre Pagella's T with ĩ).
#
# As a module, complete() adds the pairs to an AFM fontforge wrote of the font it has open
# (diaset-font). As a script, it adds them to a Type 1 font's AFM (the designed twins):
#
#   fontforge -lang=py -script kerning.py FONT AFM OUT LETTERS
#
# FONT is the font's file, AFM its metrics, OUT the AFM to write with the pairs added, LETTERS
# the Vietnamese letters' code points, in hexadecimal, separated by commas. Prints how many
# pairs it added, and how many of the font's own it eased.
import math
import sys
import unicodedata

import fontforge

# The least white, in ems, between a letter's marks and the ink of the letter beside it: two
# pixels at 24 points and 300 dpi, what designers leave where they kern an accented letter.
CLEARANCE = 0.02
# The font's own kern of a letter is eased only where its marks come closer than this: where
# they would touch the other letter's ink, a pixel apart at 24 points and 300 dpi.
TOUCH = 0.01
# The ink is measured in horizontal slices of a hundredth of an em.
SLICES_PER_EM = 100
# The modifiers: a toned letter with one is first kerned as the letter with it alone (ề as ê).
MODIFIERS = {0x0302, 0x0306, 0x031B}
# The crossed d has no decomposition.
BARE = {0x0110: 0x0044, 0x0111: 0x0064}


def ancestors(code):
    """The letters a Vietnamese letter is kerned as, nearest first: ề gives ê, then e."""
    if code in BARE:
        return [BARE[code]]
    parts = unicodedata.normalize("NFD", chr(code))
    base, marks = parts[0], parts[1:]
    modifier = [m for m in marks if ord(m) in MODIFIERS]
    found = []
    if modifier and len(marks) > 1:
        found.append(ord(unicodedata.normalize("NFC", base + modifier[0])))
    found.append(ord(base))
    return found


def contours(font, name, matrix=None):
    """The glyph's outline, its references' outlines included, as cubic contours."""
    glyph = font[name]
    layer = glyph.foreground
    if layer.is_quadratic:
        layer.is_quadratic = False
    for reference, transform, *_ in glyph.references:
        layer += contours(font, reference, transform)
    if matrix is not None:
        layer.transform(matrix)
    return layer


def polyline(contour, steps=8):
    """The contour's points with each curve cut into straight pieces."""
    points = list(contour)
    if not points:
        return []
    while not points[0].on_curve:
        points.append(points.pop(0))
    out = [(points[0].x, points[0].y)]
    i = 1
    points.append(points[0])
    while i < len(points):
        if points[i].on_curve:
            out.append((points[i].x, points[i].y))
            i += 1
            continue
        p0 = out[-1]
        p1, p2, p3 = points[i], points[i + 1], points[i + 2]
        for step in range(1, steps + 1):
            t = step / steps
            u = 1 - t
            out.append((u * u * u * p0[0] + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x +
                        t * t * t * p3.x,
                        u * u * u * p0[1] + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y +
                        t * t * t * p3.y))
        i += 3
    return out


class Ink:
    """A glyph's ink as the leftmost and rightmost point in each slice, in font units."""

    def __init__(self, font, name):
        self.width = font[name].width
        self.left = {}
        self.right = {}
        height = font.em / SLICES_PER_EM
        for contour in contours(font, name):
            line = polyline(contour)
            for (x0, y0), (x1, y1) in zip(line, line[1:]):
                low, high = sorted((y0, y1))
                for s in range(math.ceil(low / height), math.floor(high / height) + 1):
                    y = s * height
                    x = x0 if y1 == y0 else x0 + (x1 - x0) * (y - y0) / (y1 - y0)
                    self.left[s] = min(self.left.get(s, x), x)
                    self.right[s] = max(self.right.get(s, x), x)

    def marks(self, bare, side, tolerance):
        """The slices where this letter's ink stands out of its bare letter's on a side."""
        if side == "left":
            return {s for s, x in self.left.items()
                    if s not in bare.left or x < bare.left[s] - tolerance}
        return {s for s, x in self.right.items()
                if s not in bare.right or x > bare.right[s] + tolerance}


def widest(profile, s, reach, pick):
    found = [profile[t] for t in range(s - reach, s + reach + 1) if t in profile]
    return pick(found) if found else None


def least_kern(first, second, first_marks, second_marks, em, gap):
    """The least kern at which the marks stand GAP ems from the other letter's ink, or None
    where they come nowhere near it."""
    reach = math.ceil(gap * SLICES_PER_EM)
    clearance = gap * em
    needed = None
    for s in second_marks:
        right = widest(first.right, s, reach, max)
        if right is not None:
            k = clearance - first.width - second.left[s] + right
            needed = k if needed is None else max(needed, k)
    for s in first_marks:
        left = widest(second.left, s, reach, min)
        if left is not None:
            k = clearance - first.width - left + first.right[s]
            needed = k if needed is None else max(needed, k)
    return needed


def read_pairs(afm):
    pairs = {}
    with open(afm) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 4 and fields[0] == "KPX":
                pairs[(fields[1], fields[2])] = int(round(float(fields[3])))
    return pairs


def write_pairs(afm, out, changed):
    """The AFM with the changed pairs in place of its own: a kern of 0 takes a pair out."""
    with open(afm) as f:
        lines = [line for line in f.read().split("\n")
                 if not (line.startswith("KPX ") and tuple(line.split()[1:3]) in changed)]
    new = ["KPX %s %s %d" % (a, b, k) for (a, b), k in sorted(changed.items()) if k != 0]
    if not any(line.startswith("StartKernPairs") for line in lines):
        end = lines.index("EndFontMetrics")
        lines[end:end] = ["StartKernData", "StartKernPairs 0", "EndKernPairs", "EndKernData"]
    pairs = sum(line.startswith("KPX ") for line in lines) + len(new)
    for i, line in enumerate(lines):
        if line.startswith("StartKernPairs"):
            lines[i] = "StartKernPairs %d" % pairs
        if line.startswith("EndKernPairs"):
            lines[i:i] = new
            break
    with open(out, "w") as f:
        f.write("\n".join(lines))


class Kerning:
    """The font's kerning of the Vietnamese letters: LETTERS' glyphs, each with its ancestors'
    (ề with ê and e), and the font's pairs."""

    def __init__(self, font, pairs, letters):
        self.font = font
        self.pairs = pairs
        names = {g.unicode: g.glyphname for g in font.glyphs() if g.unicode >= 0}
        self.chains = {}  # glyph name -> its own name and its ancestors', nearest first
        for code in letters:
            if code in names:
                self.chains[names[code]] = [names[code]] + [names[a] for a in ancestors(code)
                                                            if a in names]
        self.firsts = {}  # glyph name -> the glyphs kerned before it
        self.seconds = {}  # glyph name -> the glyphs kerned after it
        for first, second in pairs:
            self.firsts.setdefault(second, set()).add(first)
            self.seconds.setdefault(first, set()).add(second)
        self.inks = {}

    def ink(self, name):
        if name not in self.inks:
            self.inks[name] = Ink(self.font, name)
        return self.inks[name]

    def chain(self, name):
        return self.chains.get(name, [name])

    def partners(self, letter):
        """Every pair of the letter and a glyph the font kerns with it or with an ancestor."""
        found = set()
        for name in self.chain(letter):
            found |= {(first, letter) for first in self.firsts.get(name, ())}
            found |= {(letter, second) for second in self.seconds.get(name, ())}
        return found

    def kern(self, first, second):
        """The pair's kern: the font's own, else its nearest ancestors', eased where a mark
        would come closer than CLEARANCE to the other letter (the font's own only where it would
        come closer than TOUCH); None where no pair of them is kerned."""
        source = next(((a, b) for a in self.chain(first) for b in self.chain(second)
                       if (a, b) in self.pairs), None)
        if source is None:
            return None
        k = self.pairs[source]
        tolerance = self.font.em / SLICES_PER_EM
        # A letter's marks are what stands out of its bare letter, the last of its chain.
        bare_first = self.chain(first)[-1]
        bare_second = self.chain(second)[-1]
        marks_first = (self.ink(first).marks(self.ink(bare_first), "right", tolerance)
                       if first != bare_first else set())
        marks_second = (self.ink(second).marks(self.ink(bare_second), "left", tolerance)
                        if second != bare_second else set())
        def least(gap):
            # The AFM's units are thousandths of an em, whatever the font's own.
            needed = least_kern(self.ink(first), self.ink(second), marks_first, marks_second,
                                self.font.em, gap)
            return None if needed is None else math.ceil(needed * 1000 / self.font.em)

        if source == (first, second):
            touching = least(TOUCH)
            if touching is None or k >= touching:
                return k
        needed = least(CLEARANCE)
        # Where a mark would touch even unkerned, the pair is set apart by as much as it needs.
        return k if needed is None else max(k, needed)


def changed_pairs(font, pairs, letters):
    """The pairs to set: those of a Vietnamese letter the font lacks, kerned as its nearest
    kerned ancestors are, and the font's own eased; with how many of each."""
    kerning = Kerning(font, pairs, letters)
    changed = {}
    added = eased = 0
    for letter in kerning.chains:
        for pair in kerning.partners(letter):
            if pair in changed:
                continue
            k = kerning.kern(*pair)
            if pair in pairs and k != pairs[pair]:
                changed[pair] = k
                eased += 1
            elif pair not in pairs and k:
                changed[pair] = k
                added += 1
    return changed, added, eased


def complete(font, afm, letters, out=None):
    """Sets the pairs of the Vietnamese letters in the AFM; returns how many it added and how
    many of the font's own it eased."""
    changed, added, eased = changed_pairs(font, read_pairs(afm), letters)
    write_pairs(afm, out or afm, changed)
    return added, eased


def main(argv):
    if len(argv) != 5:
        print("usage: kerning.py FONT AFM OUT LETTERS", file=sys.stderr)
        sys.exit(2)
    font = fontforge.open(argv[1])
    font.mergeFeature(argv[2])
    letters = [int(code, 16) for code in argv[4].split(",")]
    print("%d %d" % complete(font, argv[2], letters, argv[3]))


if __name__ == "__main__":
    main(sys.argv)
