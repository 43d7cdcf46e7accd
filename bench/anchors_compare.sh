#!/usr/bin/env bash
# Pagora's publish against the performance anchors, in one run.
#
# Builds the anchors' album as a Pagora project (20 pages of 1200x900, a 2x2
# layout, 6 px panel margin and 6 px page frame, the anchors' sixteen
# 12-megapixel photos assigned round-robin), publishes it with
# `pagora publish --type plain --format jpg` and, in the same run, times the
# anchors' peers (libvips, ImageMagick with shrink-on-load, both on two
# workers) and the libjpeg-turbo lower bound. Prints pages/s and the ratios.
#
# Usage:   bash bench/anchors_compare.sh [path/to/pagora]
# The pagora binary defaults to build/bin/pagora. The machine is noisy (about
# ±17% between runs): compare figures from one run only. About two minutes
# with three rounds.
#
# Environment (all optional):
#   ANCHORS_CACHE  the anchors' cache folder (default /tmp/pagora-anchors)
#   ANCHORS        the anchors script (default /work/shared/bench/anchors.sh,
#                  else bench/anchors.sh next to this script)
#   RUNS           rounds (default 3): each times Pagora once and then, at
#                  once, the peers and the codec bound; ratios are taken
#                  within a round and their median is reported
#   PEERS          0 skips the peers and the codec bound (default 1)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
PAGORA=${1:-$HERE/../build/bin/pagora}
CACHE="${ANCHORS_CACHE:-/tmp/pagora-anchors}"
ANCHORS=${ANCHORS:-/work/shared/bench/anchors.sh}
[ -f "$ANCHORS" ] || ANCHORS=$HERE/anchors.sh
RUNS=${RUNS:-3}
PEERS=${PEERS:-1}
PHOTOS="$CACHE/photos-v1"
ALBUM="$CACHE/pagora-album"
PAGES=20 NPHOTOS=16

[ -x "$PAGORA" ] || { echo "no pagora binary at $PAGORA (build it, or pass its path)" >&2; exit 2; }
[ -f "$ANCHORS" ] || { echo "anchors script not found; set ANCHORS" >&2; exit 2; }
export ANCHORS_CACHE="$CACHE" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

# ---- the anchors' photos (made once by the anchors script) -------------------
if [ ! -e "$PHOTOS/.complete" ]; then
  echo "making the anchors' photos (once)" >&2
  RUNS=1 WORKERS=1 TOOLS=vips CODEC=0 bash "$ANCHORS" >/dev/null
fi

# ---- the album as a Pagora project ---------------------------------------------
rm -rf "$ALBUM"
mkdir -p "$ALBUM/Photos" "$ALBUM/Pages" "$ALBUM/Publish"
for ((i = 1; i <= NPHOTOS; i++)); do
  f=$(printf 'photo%02d.jpg' "$i")
  ln "$PHOTOS/$f" "$ALBUM/Photos/$f" 2>/dev/null || cp "$PHOTOS/$f" "$ALBUM/Photos/$f"
done
# Panels of a 2x2 layout: place (l, t) in halves, margins in panel-margin units
# (the outer edges one margin from the frame, one margin between panels).
PLACES=("0 0 1 1" "0.5 0 0.5 1" "0 0.5 1 0.5" "0.5 0.5 0.5 0.5")
BG=4281346096     # 0xFF202830, the anchors' RGB(32, 40, 48)
FRAME=4294967295  # white
{
  echo '<?xml version="1.0"?>'
  echo '<KestrineSolution>'
  echo "<Project Name=\"Anchors\" PageWidth=\"1200\" PageHeight=\"900\" PanelMargin=\"6\" FrameSize=\"6\" BackgroundColor=\"$BG\" FrameColor=\"$FRAME\" PublishLocation=\"\$(ProjectDirectory)Publish\\\"/>"
  echo '<Pages>'
  for ((p = 0; p < PAGES; p++)); do
    echo "<Page File=\"\$(ProjectDirectory)Pages\\$((1000 + p)).pag\" Activate=\"false\" UseCanvasDirectly=\"false\" PageWidth=\"1200\" PageHeight=\"900\" FrameColor=\"$FRAME\" FrameSize=\"6\" BackgroundColor=\"$BG\" PannelMargin=\"6\">"
    echo '<Layout ID="4">'
    for ((k = 0; k < 4; k++)); do
      read -r l t lm tm <<<"${PLACES[k]}"
      printf '<Panel l="%s" t="%s" r="0.5" b="0.5" lm="%s" tm="%s" rm="-1.5" bm="-1.5" PhotoFile="$(ProjectDirectory)Photos\\photo%02d.jpg"/>\n' \
        "$l" "$t" "$lm" "$tm" $(((p * 4 + k) % NPHOTOS + 1))
    done
    echo '</Layout>'
    echo '<Widgets/>'
    echo '</Page>'
  done
  echo '</Pages>'
  echo '<Images>'
  for ((i = 1; i <= NPHOTOS; i++)); do printf '<Image Source="$(ProjectDirectory)Photos\\photo%02d.jpg"/>\n' "$i"; done
  echo '</Images>'
  echo '</KestrineSolution>'
} >"$ALBUM/Anchors.kst"

# ---- rounds: Pagora, then the anchors right after ------------------------------------
# These machines change speed by the minute (other guests on the host), so a
# figure taken a minute later can be 10 % off. Each round times Pagora and
# then, at once, the peers and the codec bound; the ratios are taken within
# a round and the median over the rounds is reported.
median() { tr ' ' '\n' | grep . | sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN{ if (b > 0) printf "%.2f", a/b; else print "?" }'; }
times="" pagoras="" vipses="" ims="" bounds="" to_vips="" to_im="" to_bound=""
for ((r = 1; r <= RUNS; r++)); do
  rm -rf "$ALBUM/Out"
  mkdir -p "$ALBUM/Out"
  t0=$(date +%s%N)
  "$PAGORA" publish "$ALBUM/Anchors.kst" --type plain --format jpg --out "$ALBUM/Out/" >"$ALBUM/publish.log" 2>&1 ||
    { cat "$ALBUM/publish.log" >&2; echo "pagora publish failed" >&2; exit 1; }
  t1=$(date +%s%N)
  n=$(find "$ALBUM/Out" -name '*.jpg' | wc -l)
  [ "$n" = "$PAGES" ] || { echo "expected $PAGES pages from pagora, found $n" >&2; exit 1; }
  s=$(awk -v a="$t0" -v b="$t1" 'BEGIN{printf "%.3f", (b-a)/1e9}')
  ps=$(awk -v s="$s" -v n="$PAGES" 'BEGIN{printf "%.2f", n/s}')
  times+="$s " pagoras+="$ps "
  if [ "$PEERS" = 1 ]; then
    report=$(RUNS=1 WORKERS=2 TOOLS="vips im" bash "$ANCHORS")
    v=$(echo "$report" | awk '/^vips \(thumbnail/ && $3 == 2 {print $5}')
    i=$(echo "$report" | awk '/^ImageMagick \(jpeg:size/ && $3 == 2 {print $5}')
    b=$(echo "$report" | sed -n 's/.*, \([0-9.]*\) pages\/s on 2 cores/\1/p')
    vipses+="$v " ims+="$i " bounds+="$b "
    to_vips+="$(ratio "$ps" "$v") " to_im+="$(ratio "$ps" "$i") " to_bound+="$(ratio "$ps" "$b") "
    echo "round $r/$RUNS: pagora $s s = $ps pages/s; libvips $v, ImageMagick $i, codec bound $b pages/s" >&2
  else
    echo "round $r/$RUNS: pagora $s s = $ps pages/s" >&2
  fi
done
page1=$(find "$ALBUM/Out" -name '1.jpg' | head -n 1)

echo "== Pagora: $PAGES pages 1200x900 in $(echo "$times" | median) s (median of $RUNS: $times) = $(echo "$pagoras" | median) pages/s, $(nproc) cores"
if command -v identify >/dev/null; then
  echo "page 1: $(identify -format '%wx%h Q%Q sampling %[jpeg:sampling-factor]' "$page1"), $(stat -c %s "$page1") bytes"
fi
[ "$PEERS" = 1 ] || exit 0

echo "$report" | sed -n '/^== machine/,/^$/p'
echo
echo "== ratios (2 cores; each taken within one round, median of $RUNS rounds)"
printf '%-30s %8s pages/s   (rounds: %s)\n' "pagora publish --format jpg" "$(echo "$pagoras" | median)" "$pagoras"
printf '%-30s %8s pages/s   pagora / it = %s   (rounds: %s)\n' "libvips" "$(echo "$vipses" | median)" \
  "$(echo "$to_vips" | median)" "$to_vips"
printf '%-30s %8s pages/s   pagora / it = %s   (rounds: %s)\n' "ImageMagick (shrink-on-load)" "$(echo "$ims" | median)" \
  "$(echo "$to_im" | median)" "$to_im"
printf '%-30s %8s pages/s   pagora / it = %s   (rounds: %s)\n' "codec lower bound" "$(echo "$bounds" | median)" \
  "$(echo "$to_bound" | median)" "$to_bound"
