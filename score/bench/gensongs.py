#!/usr/bin/python3
"""Writes the songs the score is looked at and timed with, into DIR:

    leadsheet.mid  a melody in G major with lyrics and chord names, 16 measures
    triplets.mid   eighth and quarter triplets against eighths, 8 measures
    tracks30.mid   30 single-line tracks, 24 measures
    piano400.mid   four piano tracks, 400 measures
    orch36.mid     36 tracks, 220 measures, about 20,000 notes

    score/bench/gensongs.py DIR

The notes come from a fixed seed, so every run writes the same files.
"""
import os
import random
import sys

import mido

TB = 120


def track(name, events):
    """events: (tick, message) pairs, absolute; returns a MidiTrack."""
    t = mido.MidiTrack()
    t.append(mido.MetaMessage("track_name", name=name, time=0))
    now = 0
    for tick, msg in sorted(events, key=lambda e: (e[0], e[1].type == "note_on")):
        msg.time = tick - now
        now = tick
        t.append(msg)
    return t


def notes(channel, items):
    """items: (tick, key, length); note on and off pairs."""
    ev = []
    for tick, key, length in items:
        ev.append((tick, mido.Message("note_on", channel=channel, note=key, velocity=80)))
        ev.append((tick + length, mido.Message("note_off", channel=channel, note=key, velocity=0)))
    return ev


def conductor(key=0, numerator=4):
    t = mido.MidiTrack()
    t.append(mido.MetaMessage("track_name", name="Conductor", time=0))
    t.append(mido.MetaMessage("time_signature", numerator=numerator, denominator=4, time=0))
    t.append(mido.MetaMessage("key_signature", key=["C", "G", "D"][key], time=0))
    t.append(mido.MetaMessage("set_tempo", tempo=500000, time=0))
    return t


def save(path, tracks):
    f = mido.MidiFile(type=1, ticks_per_beat=TB)
    f.tracks.extend(tracks)
    f.save(path)


def leadsheet(path):
    rnd = random.Random(1)
    scale = [67, 69, 71, 72, 74, 76, 78, 79]
    syllables = ["A", "ma", "zing ", "grace ", "how ", "sweet ", "the ", "sound ", "that ", "saved ", "a ",
                 "wretch ", "like ", "me ", "-"]
    chords = ["G", "C", "D7", "Em", "Bb7", "F#m", "Am", "D"]
    items, ev = [], []
    tick = 0
    i = 0
    while tick < 16 * 4 * TB:
        length = rnd.choice([TB, TB, TB // 2, 2 * TB, TB * 3 // 2])
        items.append((tick, rnd.choice(scale), length - 1))
        ev.append((tick, mido.MetaMessage("lyrics", text=syllables[i % len(syllables)])))
        i += 1
        tick += length
    for m in range(16):
        name = chords[m % len(chords)]
        ev.append((m * 4 * TB, mido.MetaMessage("sequencer_specific", data=[0, 0, 0x5B, 1] + list(name.encode()))))
    save(path, [conductor(1), track("Melody", notes(0, items) + ev)])


def triplets(path):
    items = []
    for m in range(8):
        base = m * 4 * TB
        for k in range(3):  # eighth triplets on beat one
            items.append((base + k * 40, 72 + 2 * k, 39))
        for k in range(2):  # plain eighths on beat two
            items.append((base + TB + k * 60, 71, 59))
        for k in range(3):  # quarter triplets over beats three and four
            items.append((base + 2 * TB + k * 80, 67 + k, 79))
    save(path, [conductor(0), track("Triplets", notes(0, items))])


def many(path, count, measures, per_measure, seed, name):
    rnd = random.Random(seed)
    tracks = [conductor(0)]
    for k in range(count):
        centre = 36 + (k * 48) // max(count - 1, 1)
        items = []
        for m in range(measures):
            base = m * 4 * TB
            slots = sorted(rnd.sample(range(8), per_measure))
            for s in slots:
                key = centre + rnd.randint(-5, 7)
                items.append((base + s * TB // 2, key, rnd.choice([TB // 2, TB]) - 1))
                if rnd.random() < 0.15:
                    items.append((base + s * TB // 2, key + 4, TB // 2 - 1))
        tracks.append(track(f"{name} {k + 1}", notes(k % 16, items)))
    save(path, tracks)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    leadsheet(os.path.join(out, "leadsheet.mid"))
    triplets(os.path.join(out, "triplets.mid"))
    many(os.path.join(out, "tracks30.mid"), 30, 24, 3, 2, "Part")
    many(os.path.join(out, "piano400.mid"), 4, 400, 4, 3, "Piano")
    many(os.path.join(out, "orch36.mid"), 36, 220, 2, 4, "Player")


if __name__ == "__main__":
    main()
