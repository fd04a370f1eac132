#!/usr/bin/env python3
"""Select, the filters, Thin, Clear Section, Split and Merge over mido's
message lists: the peer that sectionsbench.sh prints beside the program's
own. The same one-million-event track as sections_bench.cpp (the same
generator: 60% notes, 30% controllers 7 and 10, 10% pitch bends on 16
channels, a few ticks apart), as mido messages with absolute times (a note
is a note_on and a note_off); each operation is a filtering pass over the
list, and Merge is mido.merge_tracks of 16 tracks of 62,500 events. Prints
one JSON object of median milliseconds per operation.

  sections_mido.py [--events N] [--reps N]
"""
import argparse
import json
import statistics
import sys
import time

import mido


class Rng:
    """xorshift32, as the C++ benchmark's."""

    def __init__(self, seed=0x12345678):
        self.s = seed

    def next(self):
        s = self.s
        s ^= (s << 13) & 0xFFFFFFFF
        s ^= s >> 17
        s ^= (s << 5) & 0xFFFFFFFF
        self.s = s
        return s

    def below(self, n):
        return self.next() % n


def generate(count):
    rng = Rng()
    msgs = []
    t = 0
    for _ in range(count):
        t += rng.below(9)
        kind = rng.below(10)
        channel = rng.below(16)
        if kind < 6:
            key = 36 + rng.below(60)
            vel = 1 + rng.below(127)
            length = 1 + rng.below(480)
            msgs.append(mido.Message('note_on', channel=channel, note=key, velocity=vel, time=t))
            msgs.append(mido.Message('note_off', channel=channel, note=key, velocity=0, time=t + length))
        elif kind < 9:
            number = 7 if rng.below(2) else 10
            msgs.append(mido.Message('control_change', channel=channel, control=number,
                                     value=rng.below(128), time=t))
        else:
            lsb, msb = rng.below(128), rng.below(128)
            msgs.append(mido.Message('pitchwheel', channel=channel, pitch=msb * 128 + lsb - 8192, time=t))
    msgs.sort(key=lambda m: m.time)
    return msgs


def thin(msgs, gap, timebase=480):
    last = -timebase
    out = []
    for m in msgs:
        if m.type == 'control_change' and m.channel == 0 and m.control == 7:
            if m.time - last < gap:
                continue
            last = m.time
        out.append(m)
    return out


def split_by_channel(msgs):
    groups = [[] for _ in range(16)]
    for m in msgs:
        groups[m.channel].append(m)
    return groups


def as_track(msgs):
    track = mido.MidiTrack()
    now = 0
    for m in msgs:
        track.append(m.copy(time=m.time - now))
        now = m.time
    return track


def timed(fn, reps):
    times = []
    for _ in range(reps):
        t0 = time.perf_counter()
        fn()
        times.append((time.perf_counter() - t0) * 1e3)
    return statistics.median(times)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--events', type=int, default=1_000_000)
    ap.add_argument('--reps', type=int, default=3)
    args = ap.parse_args()
    msgs = generate(args.events)
    a, b = msgs[len(msgs) // 4].time, msgs[3 * len(msgs) // 4].time
    per = args.events // 16
    tracks = [as_track(generate(per)) for _ in range(16)]
    out = {
        'messages': len(msgs),
        'floor': timed(lambda: [m.copy() for m in msgs], args.reps),
        'filter': timed(lambda: [m for m in msgs if m.type != 'control_change'], args.reps),
        'thin': timed(lambda: thin(msgs, 480 // 8), args.reps),
        'clear': timed(lambda: [m for m in msgs if not a <= m.time <= b], args.reps),
        'split': timed(lambda: split_by_channel(msgs), args.reps),
        'select': timed(lambda: [m for m in msgs if m.type == 'note_on' and 100 <= m.velocity <= 127],
                        args.reps),
        'merge': timed(lambda: mido.merge_tracks(tracks), args.reps),
    }
    json.dump(out, sys.stdout)
    print()


if __name__ == '__main__':
    main()
