#!/usr/bin/env python3
"""The peer of Cut Section: the same cut done on mido's tracks of a MIDI
file. Every track's messages between FROM and TO (absolute ticks, both
included) go and the later ones move TO - FROM + 1 ticks earlier; the cut
messages are kept as a list, as a copy to the clipboard would. Prints one
JSON object: the median milliseconds of the cut over the repetitions
(mido's load is not counted) and the messages cut.

  songview_peer.py FILE FROM TO [REPS]
"""
import json
import statistics
import sys
import time

import mido


def cut(tracks, start, end):
    length = end - start + 1
    taken = []
    result = []
    for track in tracks:
        kept = mido.MidiTrack()
        now = 0
        last = 0
        for message in track:
            now += message.time
            if start <= now <= end and not (message.is_meta and message.type == 'end_of_track'):
                taken.append((now - start, message))
                continue
            at = now - length if now > end else now
            kept.append(message.copy(time=at - last))
            last = at
        result.append(kept)
    return result, taken


def main():
    path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    reps = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    tracks = mido.MidiFile(path).tracks
    times = []
    taken = []
    for _ in range(reps):
        begin = time.perf_counter()
        _, taken = cut(tracks, start, end)
        times.append((time.perf_counter() - begin) * 1000)
    print(json.dumps({'cut_ms': statistics.median(times), 'cut_messages': len(taken)}))


if __name__ == '__main__':
    main()
