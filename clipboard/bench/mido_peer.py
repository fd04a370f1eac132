#!/usr/bin/env python3
"""python3-mido's load and save of a MIDI file: the peer figures for
clipbench.sh. Prints one JSON object: the median milliseconds of each over
the repetitions, and the message count mido saw.

  mido_peer.py FILE [REPS]
"""
import json
import os
import statistics
import sys
import tempfile
import time

import mido


def main():
    path = sys.argv[1]
    reps = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    out = os.path.join(tempfile.gettempdir(), 'kvclip-mido-peer.mid')
    loads, saves = [], []
    messages = 0
    for _ in range(reps):
        start = time.perf_counter()
        mid = mido.MidiFile(path)
        loads.append((time.perf_counter() - start) * 1000)
        messages = sum(len(track) for track in mid.tracks)
        start = time.perf_counter()
        mid.save(out)
        saves.append((time.perf_counter() - start) * 1000)
    os.remove(out)
    print(json.dumps({'load_ms': statistics.median(loads), 'save_ms': statistics.median(saves),
                      'messages': messages}))


if __name__ == '__main__':
    main()
