#!/bin/sh
# Copy and Paste of 16 tracks (62,500 events each, one million in all)
# beside the program's File Save and File Open of the same song, and
# python3-mido's load and save of that file; every figure in one run.
#
#   clipboard/bench/clipbench.sh BUILD_DIR [REPETITIONS]
#
# BUILD_DIR holds bin/kv_clipboard_bench (a release build: RelWithDebInfo or
# Release). Medians of REPETITIONS runs (default 9; mido: 3, it takes seconds
# a run), wall-clock milliseconds.
set -eu
build=${1:?usage: clipbench.sh BUILD_DIR [REPETITIONS]}
reps=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
work=${TMPDIR:-/tmp}/kvclip-bench
mkdir -p "$work"
. "$here/../../scripts/midopython.sh"
"$build/bin/kv_clipboard_bench" --work "$work" --benchmark_repetitions="$reps" \
    --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/kv.json"
"$mido_python" "$here/mido_peer.py" "$work/song16.mid" 3 >"$work/mido.json"
python3 - "$work/kv.json" "$work/mido.json" <<'PY'
import json, sys
kv = {b['run_name']: b['real_time'] for b in json.load(open(sys.argv[1]))['benchmarks']
      if b.get('aggregate_name') == 'median'}
mido = json.load(open(sys.argv[2]))
rows = [
    ('save/song', 'File Save of the song (baseline)'),
    ('copy/tracks16_clipboard', 'Copy: 16 tracks to audio/midi'),
    ('copy/tracks16_kvc', 'Copy to audio/midi + Edit Save Clipboard (.kvc)'),
    ('load/song', 'File Open of the song (baseline)'),
    ('paste/tracks16_clipboard', 'Paste Track from audio/midi'),
    ('paste/tracks16_kvc', 'Edit Load Clipboard (.kvc) + Paste Track'),
    ('copy/section16_kvc', 'Section copy of the 16 tracks + .kvc'),
    ('paste/section16_kvc', '.kvc + section paste into 16 tracks'),
]
print('%-26s %9s  %s' % ('benchmark', 'ms', 'what'))
for name, what in rows:
    print('%-26s %9.2f  %s' % (name, kv[name], what))
print('%-26s %9.2f  %s' % ('mido/load', mido['load_ms'], 'python3-mido MidiFile() of the song'))
print('%-26s %9.2f  %s' % ('mido/save', mido['save_ms'], 'python3-mido save() of the song'))
print()
print('copy (audio/midi) / save      %5.2f   (goal <= 1.2)' % (kv['copy/tracks16_clipboard'] / kv['save/song']))
print('copy (+ .kvc) / save          %5.2f' % (kv['copy/tracks16_kvc'] / kv['save/song']))
print('paste (audio/midi) / load     %5.2f   (goal <= 1.5)' % (kv['paste/tracks16_clipboard'] / kv['load/song']))
print('paste (+ .kvc) / load         %5.2f' % (kv['paste/tracks16_kvc'] / kv['load/song']))
print('mido load / paste (+ .kvc)    %5.1f' % (mido['load_ms'] / kv['paste/tracks16_kvc']))
print('mido save / copy (+ .kvc)     %5.1f' % (mido['save_ms'] / kv['copy/tracks16_kvc']))
PY
