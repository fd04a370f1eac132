#!/usr/bin/env python3
"""Frame accuracy through JACK, run by hand: a song of sixteenth notes with a
tempo change is played by the program (kvtool play, through the engine's
JACK device) and, in the same run on the same private server
(jackd -d dummy), by a reference player that writes each note at its exact
frame (kvmidi_jackstamp --frames). A recorder stamps the frame of every note
that arrives from either.

    engine/bench/jackframes.py BUILD [--seconds S] [--periods 64,256,1024]
                               [--realtime]

The server runs without real-time scheduling (as the tests run it) unless
--realtime is given, which needs the privilege.

Per period and player: the error in frames of each note against its ideal
frame after the median offset (median, p99 and max of its size), the median
offset itself (the latency, from the player's own zero), the share of notes
at offset 0 of their cycle, and the server's overruns during the run.
"""
import fcntl
import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from syncbench import varlen

RATE = 48000
TIMEBASE = 480
SIXTEENTH = TIMEBASE // 4
# 120 BPM for the first 16 bars, 150 after: a tempo change in the middle.
TEMPOS = [(0, 500000), (16 * 4 * TIMEBASE, 400000)]


def tick_us(tick):
    """The ideal time of a tick in microseconds (exact, as a float)."""
    us, at, tempo = 0.0, 0, TEMPOS[0][1]
    for t, value in TEMPOS[1:]:
        if t >= tick:
            break
        us += (t - at) * tempo / TIMEBASE
        at, tempo = t, value
    return us + (tick - at) * tempo / TIMEBASE


def write_song(path, seconds):
    tempo_track, at = b"", 0
    for t, value in TEMPOS:
        tempo_track += varlen(t - at) + b"\xff\x51\x03" + struct.pack(">I", value)[1:]
        at = t
    tempo_track += b"\x00\xff\x2f\x00"
    body, at, ticks = b"", 0, []
    t = 2 * TIMEBASE  # a second of silence while the recorder arms
    while tick_us(t) < seconds * 1e6:
        body += varlen(t - at) + bytes([0x90, 60 + len(ticks) % 12, 100]) + varlen(SIXTEENTH // 2)
        body += bytes([0x80, 60 + len(ticks) % 12, 0])
        at = t + SIXTEENTH // 2
        ticks.append(t)
        t += SIXTEENTH
    body += b"\x00\xff\x2f\x00"

    def chunk(tag, data):
        return tag + struct.pack(">I", len(data)) + data

    with open(path, "wb") as f:
        f.write(chunk(b"MThd", struct.pack(">HHH", 1, 2, TIMEBASE)) + chunk(b"MTrk", tempo_track) +
                chunk(b"MTrk", body))
    return ticks, t


def read_frames(path):
    """Note-ons of a --frames capture: (frame, offset in its cycle)."""
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            frame, offset, data = line.rstrip("\n").split("\t")
            b = [int(x, 16) for x in data.split()]
            if len(b) == 3 and b[0] & 0xF0 == 0x90 and b[2] > 0:
                rows.append((int(frame), int(offset)))
    return rows


def summary(name, rows, ideal, xruns):
    if len(rows) != len(ideal):
        return "%-10s %d of %d notes arrived" % (name, len(rows), len(ideal))
    raw = [frame - want for (frame, _), want in zip(rows, ideal)]
    median = statistics.median(raw)
    errors = sorted(abs(r - median) for r in raw)
    p99 = errors[min(len(errors) - 1, int(round(0.99 * (len(errors) - 1))))]
    at_zero = sum(1 for _, offset in rows if offset == 0)
    if os.environ.get("KV_FRAMES_VERBOSE"):
        print(name, [r - median for r in raw])
    return "%-10s error median %g, p99 %g, max %g frames; offset %g frames; at offset 0 %d/%d; xruns %s" % (
        name, statistics.median(errors), p99, errors[-1], median, at_zero, len(rows), xruns)


def run_period(build, work, period, seconds, ticks, end_tick, song, realtime):
    kvtool = os.path.join(build, "bin", "kvtool")
    stamp = os.path.join(build, "bin", "kvmidi_jackstamp")
    server = "kvframes%d" % os.getpid()
    env = dict(os.environ, KVMIDI_BACKENDS="jack", JACK_DEFAULT_SERVER=server)
    ideal_us = [round(tick_us(t)) for t in ticks]
    ideal = [round(us * RATE / 1e6) for us in ideal_us]
    feed = os.path.join(work, "ideal.tsv")
    with open(feed, "w") as f:
        f.write("usec\tport\tbytes\n")
        for i, us in enumerate(ideal_us):
            f.write("%d\t0\t90 %02X 64\n" % (us, 60 + i % 12))
    empty = os.path.join(work, "empty.tsv")
    with open(empty, "w") as f:
        f.write("usec\tport\tbytes\n")
    jackd = subprocess.Popen(["jackd", *([] if realtime else ["-r"]), "-n", server, "-d", "dummy", "-r", str(RATE), "-p", str(period)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        for _ in range(100):
            if subprocess.run(["jack_lsp"], env=env, capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        ref_cap, eng_cap = os.path.join(work, "ref.tsv"), os.path.join(work, "eng.tsv")
        ref = subprocess.Popen([stamp, "--name", "KV Ref", "--feed", feed, "--capture", ref_cap, "--frames",
                                "--self", "--seconds", str(seconds + 2)], stdout=subprocess.PIPE, text=True,
                               env=env)
        eng = subprocess.Popen([stamp, "--name", "KV Eng", "--feed", empty, "--capture", eng_cap, "--frames",
                                "--lead", "0", "--seconds", str(seconds + 3)], stdout=subprocess.PIPE, text=True, env=env)
        for p in (ref, eng):
            assert p.stdout.readline().strip() == "ready"
        play = subprocess.run([kvtool, "play", song, "--port", "KV Eng Rec:in", "--to", str(end_tick)], env=env,
                              capture_output=True, text=True, timeout=seconds + 60)
        outputs = [p.communicate(timeout=seconds + 60)[0] for p in (ref, eng)]
        xruns = []
        for out in outputs:
            lines = [line for line in out.splitlines() if line.startswith("xruns")]
            xruns.append(lines[-1].split("\t")[1] if lines else "?")
        if play.returncode != 0:
            print("kvtool play failed:", play.stderr.strip())
        print("period %d frames (%.2f ms)" % (period, period * 1000 / RATE))
        print("  " + summary("reference", read_frames(ref_cap), ideal, xruns[0]))
        print("  " + summary("engine", read_frames(eng_cap), ideal, xruns[1]))
    finally:
        jackd.terminate()
        jackd.wait()


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build, seconds, periods = args[0], 20.0, [64, 256, 1024]
    realtime = "--realtime" in args
    args = [a for a in args if a != "--realtime"]
    for i in range(1, len(args) - 1, 2):
        if args[i] == "--seconds":
            seconds = float(args[i + 1])
        elif args[i] == "--periods":
            periods = [int(p) for p in args[i + 1].split(",")]
    with tempfile.TemporaryDirectory() as work:
        song = os.path.join(work, "sixteenths.mid")
        ticks, end_tick = write_song(song, seconds)
        print("%d notes in %.0f s, 120 then 150 BPM" % (len(ticks), seconds))
        # One private server at a time on the machine: the tests take the same lock.
        with open("/tmp/kv-jackd-tests.lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            for period in periods:
                run_period(build, work, period, seconds, ticks, end_tick, song, realtime)
    return 0


if __name__ == "__main__":
    sys.exit(main())
