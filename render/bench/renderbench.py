#!/usr/bin/python3
"""Render speed and note timing of kvtool render beside fluidsynth's own file
renderer (the peer), same SoundFont, same rate, in one run:

    python3 render/bench/renderbench.py [BUILD_DIR] [--minutes 3] [--runs 3]

Both without reverb (the built-in synthesiser plays without it), chorus on.
Speed: a generated 16-track General MIDI song (dense drums, pads, bass,
piano, strings) of the given length; the best of the runs for each.
Timing: a click track (claves, one a quarter, 120 beats per minute then 90)
rendered by both; each click is found as the first sound after silence and
compared with its ideal time through the tempo map (samples at 48 kHz). The
peer's file starts where its first event is heard, so its errors are taken
after its median (its constant start offset); kvtool's are absolute.
"""
import os
import subprocess
import sys
import tempfile
import time
import wave
import struct

import mido

RATE = 48000
SOUNDFONTS = ["/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2"]


def dense_song(path, minutes):
    tpq = 480
    mid = mido.MidiFile(type=1, ticks_per_beat=tpq)
    conductor = mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=500000, time=0)])
    mid.tracks.append(conductor)
    quarters = int(minutes * 60 * 2)
    for channel in range(16):
        track = mido.MidiTrack()
        events = []
        if channel == 9:
            for q in range(quarters * 2):  # eighths: kick, snare, hats
                t = q * tpq // 2
                events += [(t, "on", 42, 90), (t + 100, "off", 42, 0)]
                if q % 4 == 0:
                    events += [(t, "on", 36, 110), (t + 100, "off", 36, 0)]
                if q % 4 == 2:
                    events += [(t, "on", 38, 100), (t + 100, "off", 38, 0)]
        else:
            program = [0, 33, 48, 89, 24, 52, 61, 73, 80, 0, 11, 19, 41, 56, 65, 91][channel]
            track.append(mido.Message("program_change", channel=channel, program=program, time=0))
            step = tpq * (4 if program in (48, 52, 89, 91, 19) else 1)  # pads hold a measure
            for i, t in enumerate(range(0, quarters * tpq, step)):
                key = 36 + 12 * (channel % 4) + (i * 5 + channel) % 12
                events += [(t, "on", key, 80), (t + step - 10, "off", key, 0)]
        events.sort(key=lambda e: (e[0], e[1] == "on"))
        at = 0
        for t, kind, key, vel in events:
            track.append(mido.Message("note_on" if kind == "on" else "note_off", channel=channel, note=key,
                                      velocity=vel, time=t - at))
            at = t
        mid.tracks.append(track)
    mid.save(path)
    return quarters * 0.5


def click_song(path):
    tpq = 96
    mid = mido.MidiFile(type=1, ticks_per_beat=tpq)
    mid.tracks.append(mido.MidiTrack([mido.MetaMessage("set_tempo", tempo=500000, time=0),
                                      mido.MetaMessage("set_tempo", tempo=666667, time=384)]))
    track = mido.MidiTrack()
    at = 0
    ticks = list(range(0, 96 * 40, 96))
    for t in ticks:
        track.append(mido.Message("note_on", channel=9, note=75, velocity=100, time=t - at))
        track.append(mido.Message("note_off", channel=9, note=75, velocity=0, time=12))
        at = t + 12
    mid.tracks.append(track)
    mid.save(path)

    def us(tick):
        return tick * 500000 / tpq if tick <= 384 else 384 * 500000 / tpq + (tick - 384) * 666667 / tpq
    return [us(t) * RATE / 1e6 for t in ticks]


def onsets(path):
    w = wave.open(path)
    n = w.getnframes()
    data = w.readframes(n)
    width = w.getsampwidth()
    channels = w.getnchannels()
    if width != 2:
        raise SystemExit("16-bit files expected")
    samples = struct.unpack("<%dh" % (n * channels), data)[0::channels]
    out, silent = [], 10 ** 9
    for i, v in enumerate(samples):
        if v == 0:
            silent += 1
            continue
        if silent >= 1000:
            out.append(i)
        silent = 0
    return out


def stats(errors):
    e = sorted(abs(x) for x in errors)
    if not e:
        return "none"
    p99 = e[min(len(e) - 1, int(round(0.99 * (len(e) - 1))))]
    return "median %.0f, p99 %.0f, max %.0f samples" % (e[len(e) // 2], p99, e[-1])


def best_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    args = sys.argv[1:]
    build = args[0] if args and not args[0].startswith("--") else "build"
    minutes = float(args[args.index("--minutes") + 1]) if "--minutes" in args else 3.0
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 3
    kvtool = os.path.join(build, "bin", "kvtool")
    font = next(f for f in SOUNDFONTS if os.path.exists(f))
    with tempfile.TemporaryDirectory() as tmp:
        song = os.path.join(tmp, "dense.mid")
        seconds = dense_song(song, minutes)
        kv = best_time([kvtool, "render", song, "-o", os.path.join(tmp, "kv.wav"), "--rate", str(RATE),
                        "--soundfont", font, "--tail", "0"], runs)
        peer = best_time(["fluidsynth", "-ni", "-q", "-R", "0", "-r", str(RATE), "-F", os.path.join(tmp, "peer.wav"), font,
                          song], runs)
        print("SoundFont %s, %d Hz, a %.0f s song of 16 tracks, best of %d" % (font, RATE, seconds, runs))
        print("render time: kvtool %.2f s (%.0fx real time), fluidsynth %.2f s (%.0fx)" %
              (kv, seconds / kv, peer, seconds / peer))

        clicks = os.path.join(tmp, "clicks.mid")
        ideal = click_song(clicks)
        subprocess.run([kvtool, "render", clicks, "-o", os.path.join(tmp, "kvc.wav"), "--rate", str(RATE),
                        "--soundfont", font], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["fluidsynth", "-ni", "-q", "-R", "0", "-r", str(RATE), "-F", os.path.join(tmp, "peerc.wav"), font,
                        clicks], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        mine = onsets(os.path.join(tmp, "kvc.wav"))
        theirs = onsets(os.path.join(tmp, "peerc.wav"))
        err_mine = [m - i for m, i in zip(mine, ideal)]
        raw = [p - i for p, i in zip(theirs, ideal)]
        offset = sorted(raw)[len(raw) // 2] if raw else 0
        err_peer = [r - offset for r in raw]
        print("click onsets found: kvtool %d, fluidsynth %d of %d" % (len(mine), len(theirs), len(ideal)))
        print("onset error: kvtool %s (absolute)" % stats(err_mine))
        print("onset error: fluidsynth %s (after its start offset of %d samples)" % (stats(err_peer), offset))


if __name__ == "__main__":
    main()
