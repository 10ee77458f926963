#!/usr/bin/env bash
# A contact sheet of one course: every hole of course A or B that the built package holds,
# painted by `brindlemoor-lab render`, cropped to the course and laid out in one PNG, each
# labelled with its number and par.
#
#   tools/contact_sheet.sh A|B OUT.png [BUILD_FOLDER]
#
# BUILD_FOLDER (default: build/ beside tools/) holds brindlemoor-lab and data.gpk.
set -euo pipefail

usage="usage: contact_sheet.sh A|B OUT.png [BUILD_FOLDER]"
course=${1:?$usage}
out=${2:?$usage}
build=${3:-"$(cd "$(dirname "$0")/.." && pwd)/build"}
case "$course" in
  A) pattern="hole%d.txt" ;;
  B) pattern="holeb%d.txt" ;;
  *) echo "$usage" >&2; exit 2 ;;
esac
lab="$build/brindlemoor-lab"
[ -x "$lab" ] || { echo "contact_sheet: no $lab (build the brindlemoor-lab target)" >&2; exit 1; }
command -v montage >/dev/null || { echo "contact_sheet: montage is not installed (setup.sh installs imagemagick)" >&2; exit 1; }
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

members=$("$lab" package "$build/data.gpk")
tiles=()
for n in $(seq 1 18); do
  # shellcheck disable=SC2059
  map=$(printf "$pattern" "$n")
  grep -q " $map\$" <<<"$members" || continue
  par=$("$lab" map "$map" | sed -n 's/^par: //p')
  if "$lab" render "$map" "$work/$n.png" >"$work/render.log" 2>&1; then
    # Cropped to the blocks of the cells that are not the ground around the course (the kind
    # of the grid's first cell), with a little ground around them.
    box=$("$lab" map "$map" | awk '
      /^size: / { n = $2 }
      /^row +[0-9]+:/ {
        j = $2 + 0
        for (i = 0; i < n; ++i) {
          c = $(i + 3)
          if (j == 0 && i == 0) outside = c
          if (c == outside) continue
          x = 106 * (i - j + n - 1); y = 53 * (i + j) - 106
          if (!found || x < l) l = x; if (!found || y < t) t = y
          if (!found || x + 212 > r) r = x + 212; if (!found || y + 212 > b) b = y + 212
          found = 1
        }
      }
      END { if (found) { m = 24; l -= m; t -= m; if (l < 0) l = 0; if (t < 0) t = 0
            printf "%dx%d+%d+%d", r - l + m, b - t + m, l, t } }')
    [ -n "$box" ] && convert "$work/$n.png" -crop "$box" +repage "$work/$n.png"
    tiles+=(-label "Hole $n  ·  par $par" "$work/$n.png")
  else
    echo "contact_sheet: $map could not be rendered:" >&2
    cat "$work/render.log" >&2
  fi
done
[ ${#tiles[@]} -gt 0 ] || { echo "contact_sheet: the package holds no hole of course $course" >&2; exit 1; }

montage -font DejaVu-Sans -pointsize 28 -background '#202020' -fill white \
  "${tiles[@]}" -tile 3x -geometry 600x400+8+4 -title "Course $course" "$out"
echo "$out: $(( ${#tiles[@]} / 3 )) holes"
