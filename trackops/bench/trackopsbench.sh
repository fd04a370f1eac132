#!/bin/sh
# The Track menu's operations on a one-million-event track: the program's own
# (kv_trackops_bench, undo copy and rescan included) beside one copy of the
# track's Events (the floor) and the same operations over mido's message
# list (trackops_mido.py), medians in milliseconds, with the goals.
#
#   trackops/bench/trackopsbench.sh [BUILD_DIR]   (default: build beside the sources)
#
# BUILD_DIR holds bin/kv_trackops_bench (Google Benchmark must have been found
# when it was configured). The peer needs python3 with mido (Debian:
# python3-mido); PYTHON names another interpreter.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
bench=$build/bin/kv_trackops_bench
python=${PYTHON:-/usr/bin/python3}
[ -x "$bench" ] || { echo "no $bench: build the kv_trackops_bench target" >&2; exit 1; }

kv=$("$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json)
if "$python" -c 'import mido' 2>/dev/null; then
    peer=$("$python" "$here/trackops_mido.py")
else
    echo "(no mido for $python: the peer column stays empty)" >&2
    peer='{}'
fi

KV="$kv" PEER="$peer" "$python" - <<'PY'
import json, os
kv = {}
for b in json.loads(os.environ['KV'])['benchmarks']:
    if b.get('aggregate_name') == 'median':
        kv[b['run_name'].replace('BM_', '')] = b['real_time']
peer = json.loads(os.environ['PEER'])
rows = [('floor (one copy)', 'Floor', 'floor', None),
        ('quantize', 'Quantize', 'quantize', 20), ('humanize', 'Humanize', 'humanize', 50),
        ('swing', 'Swing', 'swing', 50), ('transpose', 'Transpose', 'transpose', 20),
        ('transform', 'Transform', 'transform', 20), ('change', 'Change', 'change', 20),
        ('slide', 'Slide', None, None),
        ('sort, nearly sorted', 'SortNearlySorted', None, None), ('sort, shuffled', 'SortShuffled', None, None)]
print('%-22s %12s %8s %12s' % ('1,000,000 events', 'program ms', 'goal', 'mido ms'))
for label, k, p, goal in rows:
    ours = kv.get(k)
    theirs = peer.get(p) if p else None
    print('%-22s %12s %8s %12s' % (label, '%.2f' % ours if ours is not None else '-',
                                    ('< %d' % goal) if goal else '-',
                                    '%.0f' % theirs if theirs is not None else '-'))
if 'messages' in peer:
    print('(mido holds the track as %d messages: a note is a note_on and a note_off)' % peer['messages'])
PY
