#!/bin/sh
# diaset-font: makes a groff font family, for devps and devpdf, from an installed font family.
#
#   diaset-font [-d DIR] [--all] 'Family Name' XX
#
# fontconfig finds the family's regular, bold, italic and bold italic; fontforge converts each
# to Type 1 with its metrics; groff's afmtodit makes the descriptions XXR, XXB, XXI and XXBI.
# The build writes the letter table's Vietnamese letters and the conversion script in here.
set -u

prog='diaset-font'
# The Vietnamese letters, as code points, from the letter table.
LETTERS='@LETTERS@'
# The styles groff's -f and .fam add to a family's name.
STYLES='R B I BI'
# A font's PostScript name, which PostScript and PDF hold to 127 characters, is the family's
# name and style after the name of the font it was made of, shortened to fit: this leaves the
# font's name at least 60 of them.
NAME_MAX=64

usage() {
  echo "Usage: $prog [-d DIR] [--all] 'Family Name' XX" >&2
  echo "Makes the groff font family XX (XXR XXB XXI XXBI) from an installed font family." >&2
  exit 2
}

# A command line that cannot be run: why, then the usage.
wrong() {
  echo "$prog: $*" >&2
  usage
}

fail() {
  echo "$prog: $*" >&2
  exit 1
}

# The report's line of the kerning pairs the conversion added and eased for a font:
# FONT COUNTS_FILE.
kerned_line() {
  read -r added eased <"$2" || fail "cannot read $2"
  echo "$1: kerns $added pairs more, each Vietnamese letter as its bare letter, and eases \
$eased of its own, where a mark would touch"
}

# The folder of the user's data, by the XDG Base Directory rules: XDG_DATA_HOME where it is an
# absolute path (a relative one is ignored), else ~/.local/share; nothing without a HOME.
data_home() {
  case ${XDG_DATA_HOME:-} in
  /*) echo "$XDG_DATA_HOME" ;;
  *) [ -n "${HOME:-}" ] && echo "$HOME/.local/share" ;;
  esac
}

dir=
subset=subset
while [ $# -gt 0 ]; do
  case $1 in
  -d)
    [ $# -ge 2 ] && [ -n "$2" ] || wrong "-d wants the folder to write in"
    case $2 in
    -*) wrong "-d wants the folder to write in, not the option $2 (a folder so named is ./$2)" ;;
    esac
    dir=$2
    shift 2
    ;;
  -d?*) dir=${1#-d}; shift ;;
  --all) subset=all; shift ;;
  -h | --help) usage ;;
  --) shift; break ;;
  -?*) wrong "unknown option $1" ;;
  *) break ;;
  esac
done
[ $# -eq 2 ] || usage
family=$1 name=$2

# groff's names: a font's name is a file name, and -f and .fam add R, B, I or BI to it.
case $name in
'' | [!A-Za-z]* | *[!A-Za-z0-9]*)
  fail "$name: a family's name is letters and digits, from a letter" ;;
esac
[ ${#name} -le $NAME_MAX ] || fail "a family's name is at most $NAME_MAX characters, as its \
fonts' file names and PostScript names hold it (this one has ${#name})"
fonts=
for style in $STYLES; do fonts="$fonts $name$style"; done

if [ -z "$dir" ]; then
  data=$(data_home) ||
    fail "HOME is not set, nor XDG_DATA_HOME to an absolute path: name the folder to write in with -d"
  dir=$data/groff/site-font
fi
# A folder whose name starts with a hyphen, named to the tools below as a path.
case $dir in -*) dir=./$dir ;; esac

for tool in fc-list fc-match fontforge afmtodit preconv troff groff; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool not found (Debian: apt-get install fontconfig fontforge-nox groff)"
done

# The filter, installed beside this script, whose drawings stand for the letters a font lacks.
self=$(dirname "$0")
diaset=$self/diaset

# The font folder of the groff that afmtodit belongs to, as it was built with it.
afmtodit=$(command -v afmtodit)
groff=$(sed -n 's/^my \$groff_sys_fontdir = "\(.*\)";$/\1/p' "$afmtodit" | head -n 1)
[ -n "$groff" ] && [ -f "$groff/devps/DESC" ] && [ -f "$groff/devps/text.enc" ] ||
  fail "cannot find groff's font folder from $afmtodit"
# The text map, as groff 1.23 names it, and as groff before it did.
textmap=$groff/devps/generate/text.map
[ -f "$textmap" ] || textmap=$groff/devps/generate/textmap
[ -f "$textmap" ] || fail "cannot find groff's text map in $groff/devps/generate"

# A font description: a file that names its font.
is_font() { [ -f "$1" ] && grep -q '^name ' "$1"; }

# The folder, as the file system has it, or nothing where there is none.
canonical() { (cd -- "$1" 2>/dev/null && pwd -P); }

# A name that groff's own fonts start with, its files and those its DESC mounts, would stand for
# them too (HN for HNR, Z for ZCMI).
clash=
for font in "$groff"/devps/* "$groff"/devpdf/* $(sed -n 's/^fonts [0-9]* //p' \
  "$groff/devps/DESC" "$groff/devpdf/DESC"); do
  base=${font##*/}
  case $base in "$name"*) ;; *) continue ;; esac
  [ "$base" = "$font" ] || is_font "$font" || continue
  case " $clash " in *" $base "*) ;; *) clash="$clash $base" ;; esac
done
[ -z "$clash" ] ||
  fail "$name is groff's own:$clash; choose a family name none of groff's fonts starts with"

# The other folders groff reads fonts from, the one it searches last first: the last of its
# compiled font path, its own, its site-font folder (which Debian's groff shares with the
# designed twins), the twins installed beside diaset, and those on GROFF_FONT_PATH as it stands
# now. The family's own folder, which is to come before them all, is none of them.
target=$(canonical "$dir")
folders() {
  {
    printf '%s\n' /usr/lib/font "$groff" "$groff/../../site-font" "$self/../share/groff/site-font"
    printf '%s\n' "${GROFF_FONT_PATH:-}" | tr ':' '\n'
  } | while IFS= read -r folder; do
    [ -n "$folder" ] || continue
    [ -n "$target" ] && [ "$(canonical "$folder")" = "$target" ] && continue
    printf '%s\n' "$folder"
  done
}

# A font of the family that one of those folders holds too, which the family would hide
# (diasetT's diasetTR, the designed twin of Times).
hidden=$(folders | while IFS= read -r folder; do
  for font in $fonts; do
    for device in devps devpdf; do
      is_font "$folder/$device/$font" && printf '%s in %s\n' "$font" "$folder"
    done
  done
done | head -n 1)
[ -z "$hidden" ] || fail "$name would hide $hidden from groff, as the family's folder comes \
first on the font path; choose another name"

# A font of the family that is another family's in its folder, which it would replace: family Q
# and family QB both have QBI. Another family is there where its folder holds one of its fonts
# that this family would not make.
for font in $fonts; do
  for style in $STYLES; do
    other=${font%"$style"}
    [ "$other" != "$font" ] && [ -n "$other" ] && [ "$other" != "$name" ] || continue
    for its in $STYLES; do
      case " $fonts " in *" $other$its "*) continue ;; esac
      if is_font "$dir/devps/$other$its" || is_font "$dir/devpdf/$other$its"; then
        fail "$name would replace $font, a font of the family $other in $dir; choose another name"
      fi
    done
  done
done

# Whether a folder can be written in, or made where there is none, before any work.
can_write() {
  folder=$1
  while [ ! -e "$folder" ] && [ ! -L "$folder" ]; do folder=$(dirname -- "$folder"); done
  [ -d "$folder" ] && [ -w "$folder" ]
}
can_write "$dir/devps" && can_write "$dir/devpdf" ||
  fail "cannot write to $dir/devps and $dir/devpdf"

# fontconfig's pattern syntax takes these characters only escaped.
pattern=$(printf '%s' "$family" | sed 's/[\\:,=-]/\\&/g')
work=$(mktemp -d "${TMPDIR:-/tmp}/diaset-font.XXXXXX") || fail "cannot make a scratch folder"
trap 'rm -rf "$work"' EXIT
# A reader of the report that goes away ends the run as a signal does, the scratch folder removed.
trap 'exit 1' HUP INT PIPE TERM

# The family's faces: file, face index, weight, slant and name.
fc-list -f '%{file}\t%{index}\t%{weight}\t%{slant}\t%{family[0]} %{style[0]}\n' \
  ":family=$pattern" >"$work/faces" || fail "fc-list failed"
[ -s "$work/faces" ] ||
  fail "no installed font family is named '$family' (fc-list : family lists those installed)"

# The conversion, run by fontforge, and the kerning of the letters it adds.
cat >"$work/convert.py" <<'CONVERT' || fail "cannot write to $work"
@CONVERT@
CONVERT
cat >"$work/kerning.py" <<'KERNING' || fail "cannot write to $work"
@KERNING@
KERNING

# fontforge writes its settings in the user's home on each run: it runs in one of its own.
convert() {
  HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache \
    XDG_DATA_HOME=$work/home/.local/share fontforge -lang=py -script "$work/convert.py" "$@"
}

# A font's line in the download file of a device, as grops and gropdf read them.
download_entry() { # device internal-name font
  case $1 in
  devps) printf '%s\t%s.pfa\n' "$2" "$3" ;;
  devpdf) printf '\t%s\t../devps/%s.pfa\n' "$2" "$3" ;;
  esac
}

# A folder that holds the font made alone, for groff to try it with.
trial() { # font; prints the folder
  folder=$work/trial-$1
  internal=$(sed -n 's/^internalname //p' "$work/$1")
  mkdir -p "$folder/devps" "$folder/devpdf" &&
    cp "$work/$1" "$work/$1.enc" "$work/$1.pfa" "$folder/devps/" &&
    cp "$work/$1" "$folder/devpdf/" || fail "cannot write to $work"
  for device in devps devpdf; do
    download_entry $device "$internal" "$1" >"$folder/$device/download" ||
      fail "cannot write to $work"
  done
  echo "$folder"
}

# The glyphs diaset -g draws the letters a font lacks with and the font lacks too, by what troff
# says it cannot find.
undrawn() { # font folder missing-letters
  {
    "$diaset" --macros && printf '.ft %s\n%s\n' "$1" "$3"
  } | preconv -e UTF-8 | troff -ww -z -Tps -F "$2" 2>&1 >/dev/null |
    sed -n "s/.*special character '\([^']*\)'.*/\1/p" | sort -u | tr '\n' ' '
}

# What groff says, if anything, setting each letter the font holds through grops and gropdf: a
# font groff cannot use (a description with no glyph, one it cannot read) is an error.
unusable() { # font folder
  for device in ps pdf; do
    said=$({ printf '.ft %s\n' "$1" && cat "$work/$1.held"; } |
      groff -ww -T$device -F "$2" 2>&1 >/dev/null)
    ran=$?
    [ -z "$said" ] && [ "$ran" -eq 0 ] && continue
    printf '%s\n' "${said:-groff -T$device failed}" | sed "s|$2/||" | head -n 1
    return
  done
}

# Each style: its suffix, fontconfig's weight and slant, and the ranges a face must fall in
# to be that style (a light or semibold face is not the regular or the bold).
made=
failed=
report=
for style in R:80:0:70:105:0:0 B:200:0:180:210:0:0 I:80:100:70:105:100:110 \
  BI:200:100:180:210:100:110; do
  IFS=: read -r suffix weight slant wlow whigh slow shigh <<EOF
$style
EOF
  font=$name$suffix
  case $suffix in
  R) what=regular ;; B) what=bold ;; I) what=italic ;; BI) what="bold italic" ;;
  esac
  # Every face fontconfig has, in its order of preference for the style, and the first of the
  # family whose own weight and slant are the style's (fontconfig gives its nearest, and may ask
  # to embolden or slant a face that is not). A variable font is not taken, as the conversion
  # takes a font's outlines as they stand: its weight is a range, and its named instances'
  # indexes are past 0xFFFF.
  face=$(fc-match -a -f '%{file}\t%{index}\n' \
    ":family=$pattern:weight=$weight:slant=$slant:width=100" |
    awk -F '\t' -v wlow="$wlow" -v whigh="$whigh" -v slow="$slow" -v shigh="$shigh" '
      NR == FNR {
        if ($2 < 65536 && $3 ~ /^[0-9]+$/ && $3 >= wlow && $3 <= whigh && $4 >= slow &&
            $4 <= shigh)
          face[$1 "\t" $2] = $0
        next
      }
      $0 in face { print face[$0]; exit }' "$work/faces" -) || fail "fc-match failed"
  if [ -z "$face" ]; then
    report="$report$font: $family has no $what: not made
"
    continue
  fi
  IFS='	' read -r file index _ _ full <<EOF
$face
EOF
  missing=$(convert "$file" "$index" "$work/$font" "$subset" "$LETTERS" "$font" \
    "$groff/devps/text.enc" 2>"$work/$font.log")
  converted=$?
  if [ "$converted" -ne 0 ]; then
    case $converted in
    3) report="$report$font: $full: $(tail -n 1 "$work/$font.log"): not made
" ;;
    *) report="$report$font: $full: fontforge failed: not made
$(grep -v '^ \|^Copyright\|^Program root' "$work/$font.log" | tail -n 5)
"
      failed="$failed $font" ;;
    esac
    continue
  fi
  # groff's corrections for its own fonts: an italic's, and none on an upright one.
  if [ "$slant" -gt 0 ]; then corrections='-i 50'; else corrections='-i 0 -m'; fi
  # shellcheck disable=SC2086 # the corrections are two options
  if ! (cd "$work" && afmtodit -d "$groff/devps/DESC" -e "$font.enc" $corrections "$font.afm" \
    "$textmap" "$font" >"$font.afmtodit" 2>&1); then
    report="$report$font: $full: afmtodit failed: not made
$(tail -n 5 "$work/$font.afmtodit")
"
    failed="$failed $font"
    continue
  fi
  folder=$(trial "$font") || exit 1
  # A letter the font lacks, diaset -g draws from its accents: a font that lacks those too
  # would print the letter without its marks, another word. troff says which it cannot find.
  if [ -n "$missing" ] && [ -x "$diaset" ]; then
    lacking=$(undrawn "$font" "$folder" "$missing")
    if [ -n "$lacking" ]; then
      count=$(printf '%s\n' "$missing" | wc -w)
      report="$report$font: $full: lacks $count Vietnamese letters, and the glyphs diaset -g \
draws them with: ${lacking% }: not made
"
      continue
    fi
  fi
  said=$(unusable "$font" "$folder")
  if [ -n "$said" ]; then
    report="$report$font: $full: groff cannot use the font made of it: $said: not made
"
    failed="$failed $font"
    continue
  fi
  for device in devps devpdf; do
    cat "$folder/$device/download" >>"$work/$device.download" || fail "cannot write to $work"
  done
  made="$made $font"
  if [ -z "$missing" ]; then
    report="$report$font: $full: every Vietnamese letter
"
  else
    count=$(printf '%s\n' "$missing" | wc -w)
    report="$report$font: $full: lacks $count Vietnamese letters, which diaset -g draws: $missing
"
  fi
  report="$report$(kerned_line "$font" "$work/$font.kerned")
"
done

# A style that failed leaves the folder as it was, and the family made before of the name whole.
if [ -n "$failed" ] || [ -z "$made" ]; then
  printf '%s' "$report"
  [ -z "$failed" ] || fail "made no font of $family, as$failed failed"
  fail "made no font of $family"
fi

# grops reads only the first download file on the font path, so this one lists the fonts of
# groff's own, of its site-font folder, of the designed twins installed beside diaset and of
# the folders on GROFF_FONT_PATH, that they go on printing when this folder comes first; then
# the families made here before, and this one. gropdf reads every download file: its own has
# the families made here alone. A font listed twice keeps its last file.
merge() { # the download files to merge, on standard input; writes the merged one
  while read -r listed; do
    [ -f "$listed" ] && grep -v '^[[:space:]]*#' "$listed" | grep '[^[:space:]]'
  done | awk -F '\t+' -v family="(^|/)$name(R|B|I|BI)[.]pfa$" '
    NF >= 2 && $NF !~ family {
      if (!($(NF - 1) in file)) order[n++] = $(NF - 1)
      file[$(NF - 1)] = $0
    }
    END { for (i = 0; i < n; i++) print file[order[i]] }'
}
{
  folders | sed 's|$|/devps/download|'
  echo "$dir/devps/download"
} >"$work/devps.lists"
echo "$dir/devpdf/download" >"$work/devpdf.lists"
mkdir -p -- "$dir/devps" "$dir/devpdf" || fail "cannot write to $dir/devps and $dir/devpdf"
# The family replaces what was made of its name before, a style no longer made included.
for font in $fonts; do
  rm -f "$dir/devps/$font" "$dir/devps/$font.pfa" "$dir/devps/$font.enc" "$dir/devpdf/$font" ||
    fail "cannot remove the family's old fonts in $dir"
done
for font in $made; do
  cp "$work/$font.pfa" "$work/$font.enc" "$work/$font" "$dir/devps/" &&
    cp "$work/$font" "$dir/devpdf/" || fail "cannot write to $dir"
done
for device in devps devpdf; do
  {
    echo "# The fonts grops and gropdf embed, made by $prog; it keeps this file."
    merge <"$work/$device.lists"
    cat "$work/$device.download"
  } >"$work/$device.merged" && cp "$work/$device.merged" "$dir/$device/download" ||
    fail "cannot write $dir/$device/download"
done

# The report comes after the family is written, which a reader that goes away leaves whole.
printf '%s' "$report"
echo "Made$made in $dir. Use them with"
echo "  groff -F '$dir' -f$name ...     (or .fam $name in the document)"
echo "or with GROFF_FONT_PATH='$dir' in the environment. With other folders on -F, name"
echo "this one first: its download file lists groff's own fonts and the designed twins."
