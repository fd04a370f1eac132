#!/bin/sh
# The song view's figures over one million events in 16 tracks (about 1,900
# measures): every measure map built, a frame of the grid drawn offscreen
# with the maps built and with them built afresh, Cut Section and Paste
# Section of 100 measures on every track, beside one pass copying the
# song's Events (the floor) and the same cut done on mido's tracks (the
# peer). Every figure in one run.
#
#   views/bench/songviewbench.sh BUILD_DIR [REPETITIONS]
#
# BUILD_DIR holds bin/kv_songview_bench and bin/kv_songviewpaint_bench (a
# release build). Medians of REPETITIONS runs (default 9; mido: 3),
# milliseconds of CPU time (mido: wall-clock, on an idle core it is the same).
set -eu
build=${1:?usage: songviewbench.sh BUILD_DIR [REPETITIONS]}
reps=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
work=${TMPDIR:-/tmp}/kvsongview-bench
mkdir -p "$work"
. "$here/../../scripts/midopython.sh"
flags="--benchmark_repetitions=$reps --benchmark_report_aggregates_only=true --benchmark_format=json"
"$build/bin/kv_songview_bench" --work "$work" $flags >"$work/core.json"
"$build/bin/kv_songviewpaint_bench" $flags >"$work/paint.json"
# Measures 1001 to 1100, as the program's cut.
"$mido_python" "$here/songview_peer.py" "$work/song16.mid" 480000 527999 3 >"$work/peer.json"
python3 - "$work/core.json" "$work/paint.json" "$work/peer.json" <<'PY'
import json, sys
kv = {}
for path in sys.argv[1:3]:
    for b in json.load(open(path))['benchmarks']:
        if b.get('aggregate_name') == 'median':
            kv[b['run_name']] = b['cpu_time']
peer = json.load(open(sys.argv[3]))
rows = [
    ('maps/all', 'every track\'s measure map built'),
    ('paint/frame', 'a frame of the grid, maps built (goal < 8)'),
    ('paint/first_frame', 'maps built afresh + a frame'),
    ('paint/scroll', 'one column scrolled + a frame'),
    ('section/cut', 'Cut Section, 100 measures x 16 tracks (goal < 50)'),
    ('section/paste', 'Paste Section, 100 measures x 16 tracks (goal < 50)'),
    ('floor/copy_events', 'one pass copying the 16 tracks\' Events'),
]
print('%-22s %9s  %s' % ('benchmark', 'ms', 'what'))
for name, what in rows:
    print('%-22s %9.2f  %s' % (name, kv[name], what))
print('%-22s %9.2f  %s' % ('mido/cut', peer['cut_ms'], 'the same cut on mido\'s tracks (%d messages cut)' % peer['cut_messages']))
print()
print('cut / floor            %6.1f' % (kv['section/cut'] / kv['floor/copy_events']))
print('paste / floor          %6.1f' % (kv['section/paste'] / kv['floor/copy_events']))
print('mido cut / cut         %6.1f' % (peer['cut_ms'] / kv['section/cut']))
PY
