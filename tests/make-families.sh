#!/bin/sh
# Makes the font families the family tests print with, once for all of them: fontforge's
# conversion takes seconds a family. The groff on the PATH makes them, in a folder of its own,
# and each family's report and exit status are kept beside it for the tests to read.
#
#   make-families.sh DIASET_FONT ROOT SITE_FONT
#
# With no fontforge, no family is made, and the tests say so.
set -u
font=$1 root=$2 site=$3
out=$root/$(command -v groff | tr / -)
rm -rf "$out"
mkdir -p "$out" || exit 1
command -v fontforge >/dev/null 2>&1 || exit 0
# The designed twins on the font path as diaset-font runs, so that its download file lists them.
while IFS=: read -r family name; do
  GROFF_FONT_PATH=$site "$font" -d "$out/fonts" "$family" "$name" >"$out/$name.report" 2>&1
  echo $? >"$out/$name.status"
done <<'FAMILIES'
Noto Serif:NS
DejaVu Serif:DS
EB Garamond:EG
DejaVu Sans Mono:DM
TeX Gyre Termes:GT
TeX Gyre Pagella:GP
FAMILIES
