#!/usr/bin/env bash
# Renders the Vietnamese -ms paper (examples/paper.ms) through diaset -u -g and groff -ms -mvi
# to out/paper.pdf, with the build's macro files and twins, and its page to docs/language.png:
# its title, abstract, contents, a figure's caption and the date in Vietnamese. The date is
# fixed (groff reads SOURCE_DATE_EPOCH), so that the picture stays the same. Needs groff (with
# pic) and pdftoppm (poppler-utils).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
make build BUILD="$build" >/dev/null
mkdir -p out
"$build/diaset" -u -g examples/paper.ms |
  SOURCE_DATE_EPOCH=1797120000 TZ=UTC groff -p -ms -M "$build/tmac" -F "$build/site-font" -mvi \
    -ww -Tpdf >out/paper.pdf
pdftoppm -png -r 100 -singlefile -x 40 -y 90 -W 780 -H 830 out/paper.pdf docs/language
echo "diaset: wrote out/paper.pdf and docs/language.png"
