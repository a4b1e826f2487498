#!/bin/sh
# Makes a font folder that stands in the way of designed twins installed where groff finds them
# by itself (its site-font folder, which it searches after -F and GROFF_FONT_PATH, and which
# nothing takes off its path): for each twin, a groff font of the same name for devps and devpdf
# that holds no letter, so that groff finds that font and sets every letter as without twins.
# The tests put it on their font path, and so do the demo and the pictures where they print
# without the build's own twins, so that an installed package changes nothing they print.
#
#   make-stand-ins.sh TABLES OUT
#
# TABLES is diaset_twin_tables; OUT gets devps/ and devpdf/.
set -eu
tables=$1 out=$2
rm -rf "$out/devps" "$out/devpdf"
mkdir -p "$out/devps" "$out/devpdf"
"$tables" fonts | while read -r twin stem style; do
  for device in devps devpdf; do
    # groff refuses a font with no glyph: it has one, by a name no text sets.
    printf 'name %s\ninternalname %s\nspacewidth 250\ncharset\ndiaset-stand-in\t0\t0\t0\n' \
      "$twin" "$twin" >"$out/$device/$twin"
  done
done
