#!/usr/bin/env bash
# MIDI file to PDF, whole process, median of 5 runs, with the page count:
# kvtool score beside mscore3 (when installed) on the generated songs.
#
#   score/bench/pdfbench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build=${1:?usage: score/bench/pdfbench.sh BUILD_DIR [WORK_DIR]}
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
/usr/bin/python3 "$here/gensongs.py" "$work"
export QT_QPA_PLATFORM=offscreen

median() {  # command...: the median wall time of five runs, in seconds
  for _ in 1 2 3 4 5; do
    /usr/bin/time -f "%e" "$@" 2>&1 >/dev/null | tail -1
  done | sort -n | sed -n 3p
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
done
