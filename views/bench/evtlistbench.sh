#!/bin/sh
# The event list's figures over one million events in 16 tracks: the merged
# index beside a stable sort of the same keys and beside Python's
# heapq.merge over mido's tracks of the same song; a screen of rows drawn
# offscreen; one follow-playback tick; Delete of 500,000 selected events
# beside one memmove of the track. Every figure in one run.
#
#   views/bench/evtlistbench.sh BUILD_DIR [REPETITIONS]
#
# BUILD_DIR holds bin/kv_evtlist_bench and bin/kv_evtlistpaint_bench (a
# release build). Medians of REPETITIONS runs (default 9), milliseconds of
# CPU time.
set -eu
build=${1:?usage: evtlistbench.sh BUILD_DIR [REPETITIONS]}
reps=${2:-9}
here=$(cd "$(dirname "$0")" && pwd)
work=${TMPDIR:-/tmp}/kvevtlist-bench
mkdir -p "$work"
. "$here/../../scripts/midopython.sh"
flags="--benchmark_repetitions=$reps --benchmark_report_aggregates_only=true --benchmark_format=json"
"$build/bin/kv_evtlist_bench" --work "$work" $flags >"$work/core.json"
"$build/bin/kv_evtlistpaint_bench" $flags >"$work/paint.json"
"$mido_python" "$here/heapq_peer.py" "$work/song16.mid" 3 >"$work/peer.json"
python3 - "$work/core.json" "$work/paint.json" "$work/peer.json" <<'PY'
import json, sys
kv = {}
for path in sys.argv[1:3]:
    for b in json.load(open(path))['benchmarks']:
        if b.get('aggregate_name') == 'median':
            kv[b['run_name'].split('/')[0] + '/' + b['run_name'].split('/')[1]] = b['cpu_time']
peer = json.load(open(sys.argv[3]))
rows = [
    ('merge/index', 'Merged index, 1,000,000 events in 16 tracks'),
    ('merge/stable_sort', 'std::stable_sort of the same keys (baseline)'),
    ('paint/top', 'A screen of rows (80 x 40), top'),
    ('paint/middle', 'A screen of rows, middle'),
    ('paint/end', 'A screen of rows, end'),
    ('follow/tick', 'Follow playback: one tick (16 hints + repaint)'),
    ('delete/selected', 'Delete of 500,000 selected events'),
    ('delete/memmove', 'One memmove of the track (baseline)'),
]
for key, text in rows:
    print(f'{text:55s} {kv[key]:9.2f} ms')
print(f'{"Python heapq.merge over mido tracks (peer, " + str(peer["events"]) + " events)":55s} {peer["merge_ms"]:9.2f} ms')
print(f'{"Follow playback at UpdateTimer 100 ms, share of a core":55s} {kv["follow/tick"]:9.2f} %')
PY
