#!/usr/bin/env bash
# Makes the designed twins of groff's PostScript fonts as groff fonts for devps and devpdf,
# from the AFM and PFB files of TeX Gyre, with groff's own afmtodit and t1utils. Each twin's
# font holds only the glyphs its description lists (subset-type1.awk): gropdf of groff 1.22 and
# 1.23 embeds a font whole, and TeX Gyre's 1,090 glyphs would add over 100 KB a twin to a PDF.
#
#   make-twins.sh TABLES AFMTODIT AFM_DIR PFB_DIR GROFF_DEVPS OUT SCRATCH
#
# TABLES is diaset_twin_tables; GROFF_DEVPS is the devps folder of AFMTODIT's groff; OUT gets
# devps/ and devpdf/, to be named to groff with -F or installed as site-font/.
set -euo pipefail
tables=$1 afmtodit=$2 afm=$3 pfb=$4 groff=$5 out=$6 scratch=$7
subset=$(dirname "$0")/subset-type1.awk

rm -rf "$out/devps" "$out/devpdf"
mkdir -p "$out/devps" "$out/devpdf" "$scratch"
"$tables" fonts >"$scratch/fonts"
"$tables" map >"$scratch/letters.map"
# grops re-encodes a font by the encoding file its description names, found on the font path.
"$tables" encoding >"$out/devps/diaset.enc"

# grops reads only the first download file on the font path, so this one lists groff's own
# downloadable fonts too (EURO, the slanted symbol, ZDR). gropdf reads every one, and finds a
# file named in it beside that download file.
cp "$groff/download" "$out/devps/download"
printf '# The designed twins, embedded by gropdf from the files grops downloads.\n' \
  >"$out/devpdf/download"

while read -r twin stem style; do
  # The corrections groff gives its own fonts: an italic's, and none on an upright one.
  if [ "$style" = italic ]; then flags=(-i 50); else flags=(-i 0 -m); fi
  (cd "$out/devps" &&
    "$afmtodit" -x -n -c -d "$groff/DESC" -e diaset.enc "${flags[@]}" "$afm/$stem.afm" \
      "$scratch/letters.map" "$twin")
  cp "$out/devps/$twin" "$out/devpdf/$twin"
  # The font cut down to the description's glyphs, as PFA, which grops 1.22 alone downloads.
  # gropdf 1.24 subsets a font only where "N index /CharStrings" stands on one line, which TeX
  # Gyre breaks in two: the line joined.
  t1disasm "$pfb/$stem.pfb" | sed '/^[0-9]* index$/{N;s/\n\/CharStrings/ \/CharStrings/;}' |
    awk -v font="$stem.pfb" -f "$subset" "$out/devps/$twin" - |
    t1asm -a >"$out/devps/diaset-$stem.pfa"
  name=$(sed -n 's/^internalname //p' "$out/devps/$twin")
  printf '%s\tdiaset-%s.pfa\n' "$name" "$stem" >>"$out/devps/download"
  printf '\t%s\t../devps/diaset-%s.pfa\n' "$name" "$stem" >>"$out/devpdf/download"
done <"$scratch/fonts"
