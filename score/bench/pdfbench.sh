#!/usr/bin/env bash
# MIDI file to PDF, whole process, median of 5 runs, with the page count:
# kvtool score beside mscore3 (when installed) on the generated songs, and
# with --lilypond midi2ly + lilypond too (when installed; one run each, as
# a run takes minutes).
#
#   score/bench/pdfbench.sh BUILD_DIR [WORK_DIR] [--lilypond]
set -euo pipefail
build=${1:?usage: score/bench/pdfbench.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
lilypond=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/gensongs.py" "$work"
export QT_QPA_PLATFORM=offscreen

median() {  # command...: the median wall time of five runs, in seconds
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000000 ))
  done | sort -n | sed -n 3p | awk '{printf "%.3f\n", $1 / 1000}'
}

printf 'song\tprogram\tseconds\tpages\n'
for song in piano400 orch36; do
  t=$(median "$build/bin/kvtool" score "$work/$song.mid" -o "$work/$song.kv.pdf")
  pages=$("$build/bin/kvtool" score "$work/$song.mid" -o "$work/$song.kv.pdf" 2>/dev/null | cut -d' ' -f1)
  printf '%s\tkvtool\t%s\t%s\n' "$song" "$t" "$pages"
  if command -v mscore3 > /dev/null; then
    t=$(median mscore3 -o "$work/$song.ms.pdf" "$work/$song.mid")
    pages=$(pdfinfo "$work/$song.ms.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    printf '%s\tmscore3\t%s\t%s\n' "$song" "$t" "${pages:-?}"
  fi
  if [[ "$lilypond" == --lilypond ]] && command -v midi2ly > /dev/null && command -v lilypond > /dev/null; then
    t=$( (cd "$work" && /usr/bin/time -f "%e" sh -c \
      "midi2ly -o $song.ly $song.mid && lilypond -s -o $song.ly $song.ly" 2>&1 >/dev/null | tail -1))
    pages=$(pdfinfo "$work/$song.ly.pdf" 2>/dev/null | awk '/^Pages:/ {print $2}')
    printf '%s\tlilypond\t%s\t%s\n' "$song" "$t" "${pages:-?}"
  fi
done
