#!/usr/bin/env bash
# Renders the bundled example twice, in groff's Times (its missing letters from the designed
# twins) and in the TeX Gyre Termes family that diaset-font makes (every letter its designers',
# every pair kerned), and puts the top of each first page side by side in docs/family.png.
# Needs groff, fontforge (fontforge-nox), fontconfig, tex-gyre, pdftoppm (poppler-utils) and
# python3.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
make build BUILD="$build" >/dev/null
mkdir -p out
GROFF_FONT_PATH="$build/site-font" "$build/diaset-font" -d out/family 'TeX Gyre Termes' GT
# The build's own fonts, and none installed (see render-example.sh).
export GROFF_FONT_PATH=$build/no-twins
"$build/diaset" -g examples/sample.viqr >out/sample.tr
for family in T GT; do
  groff -F out/family -F "$build/site-font" -f"$family" -ms -ww -Tpdf out/sample.tr \
    >"out/sample-$family.pdf"
  pdftoppm -r 120 -f 1 -l 1 -singlefile -x 100 -y 130 -W 770 -H 590 "out/sample-$family.pdf" \
    "out/sample-$family"
done
# The two pictures side by side, a gap between them, as PNG.
python3 - out/sample-T.ppm out/sample-GT.ppm docs/family.png <<'PYTHON'
import struct, sys, zlib

def read_ppm(path):
    data = open(path, "rb").read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:]

gap = 24
(w1, h, left), (w2, _, right) = read_ppm(sys.argv[1]), read_ppm(sys.argv[2])
rows = b"".join(b"\0" + left[y * w1 * 3:(y + 1) * w1 * 3] + b"\xff" * 3 * gap +
                right[y * w2 * 3:(y + 1) * w2 * 3] for y in range(h))
def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
with open(sys.argv[3], "wb") as png:
    png.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w1 + gap + w2, h, 8, 2, 0, 0, 0)) +
              chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
PYTHON
echo "diaset: wrote docs/family.png"
