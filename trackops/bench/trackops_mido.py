#!/usr/bin/env python3
"""The Track menu's operations over mido's message list: the peer that
trackopsbench.sh prints beside the program's own. The same one-million-event
track as trackops_bench.cpp (the same generator: 60% notes, 30% controllers,
10% pitch bends, a few ticks apart), as mido messages with absolute times
(a note is a note_on and a note_off). Prints one JSON object of median
milliseconds per operation.

  trackops_mido.py [--events N] [--reps N]
"""
import argparse
import json
import statistics
import sys
import time

import mido


class Rng:
    """xorshift32, as the C++ benchmark's."""

    def __init__(self, seed):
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


def generate(count, seed):
    rng = Rng(seed)
    msgs = []
    t = 0
    for _ in range(count):
        t += rng.below(9)
        kind = rng.below(10)
        if kind < 6:
            key = 36 + rng.below(60)
            vel = 1 + rng.below(127)
            length = 1 + rng.below(480)
            msgs.append(mido.Message('note_on', note=key, velocity=vel, time=t))
            msgs.append(mido.Message('note_off', note=key, velocity=0, time=t + length))
        elif kind < 9:
            number = 7 if rng.below(2) else 10
            msgs.append(mido.Message('control_change', control=number, value=rng.below(128), time=t))
        else:
            lsb, msb = rng.below(128), rng.below(128)
            msgs.append(mido.Message('pitchwheel', pitch=msb * 128 + lsb - 8192, time=t))
    msgs.sort(key=lambda m: m.time)
    return msgs


def trunc_div(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def quantize(msgs, q=120, accuracy=100):
    h = (q + 1) // 2
    for m in msgs:
        t = m.time
        g = q * ((t + h) // q)
        m.time = t + trunc_div((g - t) * accuracy, 100)


class Random:
    def __init__(self):
        self.x = 1

    def variation(self, m):
        self.x = (self.x * 214013 + 2531011) & 0xFFFFFFFF
        r = (self.x >> 16) & 0x7FFF
        return r * 2 * m // 32767 - m


def humanize(msgs, rnd, start=10, velocity=10):
    for m in msgs:
        m.time = max(0, m.time + rnd.variation(start))
    msgs.sort(key=lambda m: m.time)
    for m in msgs:
        if m.type == 'note_on':
            m.velocity = min(127, max(1, m.velocity + rnd.variation(velocity)))


def swing(msgs, w=480, p=67):
    d = w * p // 100
    g = w // 2
    for m in msgs:
        f = m.time % w
        s = f * d // g if f <= g else (f - g) * (w - d) // g + d
        m.time = m.time - f + s
    msgs.sort(key=lambda m: m.time)


def transpose(msgs, n):
    for m in msgs:
        if m.type == 'note_on' or m.type == 'note_off':
            m.note = min(127, max(0, m.note + n))


def transform_velocity(msgs, add):
    for m in msgs:
        if m.type == 'note_on':
            v = add + m.velocity
            m.velocity = 1 if v <= 0 else min(v, 127)


def change_channel(msgs, old, new):
    for m in msgs:
        if m.channel == old:
            m.channel = new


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
    msgs = generate(args.events, 1001)
    rnd = Random()
    flip = {'n': 1}

    def flipped(fn):
        def run():
            fn(flip['n'])
            flip['n'] = -flip['n']
        return run

    out = {
        'messages': len(msgs),
        'floor': timed(lambda: [m.copy() for m in msgs], args.reps),
        'quantize': timed(lambda: quantize(msgs), args.reps),
        'humanize': timed(lambda: humanize(msgs, rnd), args.reps),
        'swing': timed(lambda: swing(msgs), args.reps),
        'transpose': timed(flipped(lambda n: transpose(msgs, n)), args.reps),
        'transform': timed(flipped(lambda n: transform_velocity(msgs, n)), args.reps),
        'change': timed(flipped(lambda n: change_channel(msgs, 0 if n > 0 else 1, 1 if n > 0 else 0)), args.reps),
    }
    json.dump(out, sys.stdout)
    print()


if __name__ == '__main__':
    main()
