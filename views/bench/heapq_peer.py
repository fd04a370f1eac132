#!/usr/bin/env python3
"""The peer of the merged index: Python's heapq.merge over mido's tracks of
a MIDI file, each track as (absolute time, track position, index) keys.
Prints one JSON object: the median milliseconds of the merge over the
repetitions (mido's load is not counted), and the events merged.

  heapq_peer.py FILE [REPS]
"""
import heapq
import json
import statistics
import sys
import time

import mido


def keys(mid):
    lists = []
    for position, track in enumerate(mid.tracks):
        now = 0
        keyed = []
        for index, message in enumerate(track):
            now += message.time
            if message.is_meta and message.type == 'end_of_track':
                continue
            keyed.append((now, position, index))
        lists.append(keyed)
    return lists


def main():
    path = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    lists = keys(mido.MidiFile(path))
    times = []
    merged = 0
    for _ in range(reps):
        start = time.perf_counter()
        merged = len(list(heapq.merge(*lists)))
        times.append((time.perf_counter() - start) * 1000)
    print(json.dumps({'merge_ms': statistics.median(times), 'events': merged}))


if __name__ == '__main__':
    main()
