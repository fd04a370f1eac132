#!/bin/sh
# Select, the filters, Thin, Clear Section and Split on a one-million-event
# track and Merge of 16 tracks into one: the program's own
# (kv_sections_bench, undo copy and rescan included) beside one copy of the
# track's Events (the floor) and the same work over mido's message lists
# (sections_mido.py), medians in milliseconds, with the goals.
#
#   trackops/bench/sectionsbench.sh [BUILD_DIR]   (default: build beside the sources)
#
# BUILD_DIR holds bin/kv_sections_bench (Google Benchmark must have been
# found when it was configured). The peer needs python3 with mido (Debian:
# python3-mido); PYTHON names another interpreter.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
bench=$build/bin/kv_sections_bench
python=${PYTHON:-/usr/bin/python3}
[ -x "$bench" ] || { echo "no $bench: build the kv_sections_bench target" >&2; exit 1; }

kv=$("$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json)
if "$python" -c 'import mido' 2>/dev/null; then
    peer=$("$python" "$here/sections_mido.py")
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
        ('filter events', 'FilterEvents', 'filter', 30), ('thin', 'Thin', 'thin', 30),
        ('clear section', 'ClearSection', 'clear', 30), ('split by channel', 'SplitByChannel', 'split', 30),
        ('select', 'Select', 'select', 30), ('merge 16 into 1', 'Merge16', 'merge', 150)]
print('%-22s %12s %8s %12s' % ('1,000,000 events', 'program ms', 'goal', 'mido ms'))
for label, k, p, goal in rows:
    ours = kv.get(k)
    theirs = peer.get(p)
    print('%-22s %12s %8s %12s' % (label, '%.2f' % ours if ours is not None else '-',
                                    ('< %d' % goal) if goal else '-',
                                    '%.0f' % theirs if theirs is not None else '-'))
if 'messages' in peer:
    print('(mido holds the track as %d messages: a note is a note_on and a note_off)' % peer['messages'])
PY
