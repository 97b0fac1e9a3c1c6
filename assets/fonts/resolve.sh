#!/bin/sh
# Chooses the Noto font files the game draws its text with (one face per script,
# regular and bold) from the installed Debian font packages and writes them to
# OUTDIR/fonts/fonts.json for the renderer. Fails when a face cannot be found.
#
#   assets/fonts/resolve.sh OUTDIR
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 OUTDIR" >&2
  exit 2
fi
out="$1/fonts"
mkdir -p "$out"

truetype=/usr/share/fonts/truetype/noto
opentype=/usr/share/fonts/opentype/noto

# first_file FILE...: the first of the files that exists.
first_file() {
  for candidate in "$@"; do
    if [ -f "$candidate" ]; then
      printf '%s' "$candidate"
      return 0
    fi
  done
  return 1
}

# matched FAMILY STYLE: the file fontconfig gives for an exact family, if any.
matched() {
  command -v fc-match >/dev/null 2>&1 || return 1
  found=$(fc-match -f '%{family[0]}|%{file}' "$1:style=$2" 2>/dev/null) || return 1
  [ "${found%%|*}" = "$1" ] || return 1
  printf '%s' "${found#*|}"
}

# pick NAME FAMILY STYLE FILE...: a known file, else fontconfig's, else fail.
pick() {
  name=$1 family=$2 style=$3
  shift 3
  if first_file "$@"; then return 0; fi
  if matched "$family" "$style"; then return 0; fi
  echo "resolve.sh: no font for $name ($family $style); install fonts-noto-core and fonts-noto-cjk" >&2
  exit 1
}

latin=$(pick latin "Noto Sans" Regular "$truetype/NotoSans-Regular.ttf")
latin_bold=$(pick latin "Noto Sans" Bold "$truetype/NotoSans-Bold.ttf")
deva=$(pick devanagari "Noto Sans Devanagari" Regular "$truetype/NotoSansDevanagari-Regular.ttf")
deva_bold=$(pick devanagari "Noto Sans Devanagari" Bold "$truetype/NotoSansDevanagari-Bold.ttf")
arab=$(pick arabic "Noto Sans Arabic" Regular "$truetype/NotoSansArabic-Regular.ttf" "$truetype/NotoNaskhArabic-Regular.ttf")
arab_bold=$(pick arabic "Noto Sans Arabic" Bold "$truetype/NotoSansArabic-Bold.ttf" "$truetype/NotoNaskhArabic-Bold.ttf")
cjk=$(pick cjk "Noto Sans CJK JP" Regular "$opentype/NotoSansCJK-Regular.ttc")
cjk_bold=$(pick cjk "Noto Sans CJK JP" Bold "$opentype/NotoSansCJK-Bold.ttc" "$opentype/NotoSansCJK-Regular.ttc")

# face_index FILE FAMILY FALLBACK: index of FAMILY inside a font collection.
face_index() {
  if command -v fc-query >/dev/null 2>&1; then
    index=$(fc-query -f '%{index}|%{family}\n' "$1" 2>/dev/null | awk -F'|' -v want="$2" '
      { n = split($2, names, ","); for (i = 1; i <= n; i++) if (names[i] == want) { print $1; exit } }')
    if [ -n "$index" ]; then
      printf '%s' "$index"
      return 0
    fi
  fi
  printf '%s' "$3"
}

jp=$(face_index "$cjk" "Noto Sans CJK JP" 0)
jp_bold=$(face_index "$cjk_bold" "Noto Sans CJK JP" 0)
sc=$(face_index "$cjk" "Noto Sans CJK SC" 2)
sc_bold=$(face_index "$cjk_bold" "Noto Sans CJK SC" 2)

cat >"$out/fonts.json.tmp" <<JSON
{
  "latin": { "regular": { "file": "$latin", "index": 0 }, "bold": { "file": "$latin_bold", "index": 0 } },
  "devanagari": { "regular": { "file": "$deva", "index": 0 }, "bold": { "file": "$deva_bold", "index": 0 } },
  "arabic": { "regular": { "file": "$arab", "index": 0 }, "bold": { "file": "$arab_bold", "index": 0 } },
  "japanese": { "regular": { "file": "$cjk", "index": $jp }, "bold": { "file": "$cjk_bold", "index": $jp_bold } },
  "chinese": { "regular": { "file": "$cjk", "index": $sc }, "bold": { "file": "$cjk_bold", "index": $sc_bold } }
}
JSON
mv "$out/fonts.json.tmp" "$out/fonts.json"
