#!/usr/bin/env python3
"""Synchronisation timing, run by hand: the program (kvtool play, on its own
transport and engine) follows MIDI clock and MIDI time code and sends MIDI
clock, once through the engine's loopback and once through a private JACK
server (jackd -d dummy), where kvmidi_jackstamp plays the source at exact
frames and stamps what arrives at exact frames.

    engine/bench/syncbench.py BUILD [--seconds S] [--path loopback|jack|both]
                              [--drift-seconds D]

Figures, in ms:
- internal: notes played on the program's own clock, against the song's
  ideal times from the Start it sends (the floor of each path);
- clock: notes played following a 125 BPM clock with +-1 ms jitter, against
  the clock's ideal (jitter-free) times;
- sent F8: the program's MIDI clock against its ideal grid;
- MTC 25 fps: time from the first quarter frame to the lock (the program's
  "locked" line) and the notes' error against the time code;
- with --drift-seconds: a partner program whose clock runs 100 ppm fast,
  followed by its Elapsed Pos reports for D seconds (600 for ten minutes).
"""
import os
import random
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

BPM = 125
TIMEBASE = 96
CLOCK_US = 60_000_000 // BPM // 24  # 20000
US_PER_TICK = 60_000_000 // BPM / TIMEBASE  # 5000
NOTE_EVERY = 36  # dotted eighth notes: 180 ms, off the JACK period's grid
SONG_OFFSET_US = 3_000_000  # a new song's SMPTE offset, 00:00:03:00


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)


def write_song(path, seconds, every=NOTE_EVERY):
    tempo = b"\x00\xff\x51\x03" + struct.pack(">I", 60_000_000 // BPM)[1:] + b"\x00\xff\x2f\x00"
    body, at = b"", 0
    for t in range(0, int(seconds * 1e6 / US_PER_TICK), every):
        body += varlen(t - at) + bytes([0x90, 60, 100]) + varlen(12) + bytes([0x80, 60, 0])
        at = t + 12
    body += b"\x00\xff\x2f\x00"

    def chunk(tag, data):
        return tag + struct.pack(">I", len(data)) + data

    with open(path, "wb") as f:
        f.write(chunk(b"MThd", struct.pack(">HHH", 1, 2, TIMEBASE)) + chunk(b"MTrk", tempo) + chunk(b"MTrk", body))


def read_tsv(path):
    rows = []
    with open(path) as f:
        next(f)
        for line in f:
            us, _port, data = line.rstrip("\n").split("\t")
            rows.append((int(us), [int(b, 16) for b in data.split()]))
    return rows


def note_ons(rows):
    return [us for us, b in rows if b[0] & 0xF0 == 0x90 and len(b) > 2 and b[2] > 0]


def spread(values):
    if not values:
        return "none"
    v = sorted(values)
    p99 = v[min(len(v) - 1, int(round(0.99 * (len(v) - 1))))]
    a = sorted(abs(x) for x in v)
    return "median %.2f, p99 |%.2f|, max |%.2f| (signed %.2f..%.2f, n=%d)" % (
        statistics.median(v) / 1000, a[min(len(a) - 1, int(round(0.99 * (len(a) - 1))))] / 1000, a[-1] / 1000,
        v[0] / 1000, v[-1] / 1000, len(v))


class Lines:
    """Reads a child's standard output, stamping each line on CLOCK_MONOTONIC."""

    def __init__(self, proc):
        self.lines = []
        self.thread = threading.Thread(target=self._read, args=(proc,), daemon=True)
        self.thread.start()

    def _read(self, proc):
        for line in proc.stdout:
            self.lines.append((time.monotonic_ns() // 1000, line.rstrip("\n")))

    def first(self, prefix):
        for t, line in self.lines:
            if line.startswith(prefix):
                return t, line
        return None, None


class Path:
    def __init__(self, build, work):
        self.kvtool = os.path.join(build, "bin", "kvtool")
        self.stamp = os.path.join(build, "bin", "kvmidi_jackstamp")
        self.work = work

    def runtime(self):
        # The partner's socket lives in a folder of the benchmark's own.
        folder = os.path.join(self.work, "runtime")
        os.makedirs(folder, mode=0o700, exist_ok=True)
        return folder

    def tool(self, *args, **kw):
        return subprocess.run([self.kvtool, *args], check=True, capture_output=True, text=True, **kw)


class Loopback(Path):
    name = "loopback"

    def play(self, song, feed, sync_args, seconds, side=None):
        cap = os.path.join(self.work, "cap.tsv")
        args = [self.kvtool, "play", song, "--capture", cap, *sync_args]
        if feed:
            args += ["--feed", feed]
        else:
            args += ["--to", "%d" % int(seconds * 1e6 / US_PER_TICK)]
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True, env=self.env())
        lines = Lines(proc)
        if side:
            side(self, lines)
        proc.wait(timeout=seconds + 60)
        lines.thread.join(5)
        # The feed counts from the run's preparation, just before "waiting".
        zero, _ = lines.first("waiting")
        if zero is None:
            zero, _ = lines.first("started")
        return read_tsv(cap), lines, zero

    def env(self):
        return dict(os.environ, KVMIDI_BACKENDS="virtual", XDG_RUNTIME_DIR=self.runtime())


class Jack(Path):
    name = "JACK"

    def __enter__(self):
        self.server = "kvsyncbench%d" % os.getpid()
        self.lock = open("/tmp/kv-jackd-tests.lock", "w")
        import fcntl

        fcntl.flock(self.lock, fcntl.LOCK_EX)
        self.jackd = subprocess.Popen(
            ["jackd", "-r", "-n", self.server, "-d", "dummy", "-r", "48000", "-p", "256"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(50):
            if subprocess.run(["jack_lsp"], env=self.env(), capture_output=True).returncode == 0:
                break
            time.sleep(0.1)
        return self

    def __exit__(self, *exc):
        self.jackd.terminate()
        self.jackd.wait()
        self.lock.close()

    def env(self):
        return dict(os.environ, KVMIDI_BACKENDS="jack", JACK_DEFAULT_SERVER=self.server,
                    XDG_RUNTIME_DIR=self.runtime())

    def play(self, song, feed, sync_args, seconds, side=None):
        cap = os.path.join(self.work, "jackcap.tsv")
        empty = os.path.join(self.work, "empty.tsv")
        with open(empty, "w") as f:
            f.write("usec\tport\tbytes\n")
        stamp = subprocess.Popen([self.stamp, "--feed", feed or empty, "--capture", cap, "--seconds",
                                  str(seconds + 2)], stdout=subprocess.PIPE, text=True, env=self.env())
        stamped = Lines(stamp)
        while stamped.first("ready")[0] is None and stamp.poll() is None:
            time.sleep(0.01)
        args = [self.kvtool, "play", song, "--port", "KV Stamp Rec:in", *sync_args]
        if feed:
            args += ["--sync-in", "KV Stamp:out"]
        else:
            args += ["--to", "%d" % int(seconds * 1e6 / US_PER_TICK)]
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, text=True, env=self.env())
        lines = Lines(proc)
        if side:
            side(self, lines)
        stamp.wait(timeout=seconds + 60)
        stamped.thread.join(5)
        try:
            proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            proc.terminate()
            proc.wait()
        lines.thread.join(5)
        _, zero = stamped.first("zero")
        return read_tsv(cap), lines, int(zero.split("\t")[1]) if zero else None


def internal(path, song, seconds):
    rows, _, _ = path.play(song, None, ["--sync", "internal", "--send-clock"], seconds)
    starts = [us for us, b in rows if b[0] in (0xFA, 0xFB)]
    if not starts:
        return "no Start arrived", "no Start arrived"
    start = starts[0]
    notes = [us - (start + i * NOTE_EVERY * US_PER_TICK) for i, us in enumerate(note_ons(rows))]
    clocks = [us for us, b in rows if b[0] == 0xF8 and us >= start]
    f8 = [us - (start + k * CLOCK_US) for k, us in enumerate(clocks)]
    return spread(notes), spread(f8)


def follow_clock(path, song, seconds):
    feed = os.path.join(path.work, "clock.tsv")
    path.tool("sync-send", "clock", "--bpm", str(BPM), "--jitter", "1", "--seconds", str(seconds), "--out", feed)
    sent = [us for us, b in read_tsv(feed) if b[0] == 0xF8]
    # The sender's grid: clock k (from 1) ideally at origin + k * 20 ms.
    origin = statistics.median(us - (k + 1) * CLOCK_US for k, us in enumerate(sent))
    rows, _, _ = path.play(song, feed, ["--sync", "clock", "--wait-start"], seconds)
    # The first clock after Start is tick 0.
    errors = [us - (origin + CLOCK_US * (1 + i * NOTE_EVERY * 24 // TIMEBASE)) for i, us in enumerate(note_ons(rows))]
    return spread(errors)


def follow_mtc(path, song, seconds, skip=0):
    """The lock time from the first quarter frame sent (the code starting
    skip quarter frames into a cycle) and the notes' error against the code."""
    feed = os.path.join(path.work, "mtc.tsv")
    path.tool("sync-send", "mtc", "--rate", "25", "--start", "00:00:10:00", "--seconds", str(seconds), "--out",
              feed)
    with open(feed) as f:
        lines = f.readlines()
    first_qf = int(lines[1].split("\t")[0])  # index 0 of 00:00:10:00
    with open(feed, "w") as f:
        f.writelines(lines[:1] + lines[1 + skip:])
    first_sent = int(lines[1 + skip].split("\t")[0])
    rows, out, zero = path.play(song, feed, ["--sync", "mtc"], seconds)
    locked, _ = out.first("locked")
    lock_ms = (locked - zero - first_sent) / 1000 if locked is not None and zero is not None else None
    errors = []
    for us in note_ons(rows):
        # The code's time less the song's offset is the song's time.
        song_us = 10_000_000 - SONG_OFFSET_US + (us - first_qf)
        tick = round(song_us / US_PER_TICK / NOTE_EVERY) * NOTE_EVERY
        errors.append(us - (first_qf + tick * US_PER_TICK + SONG_OFFSET_US - 10_000_000))
    return ("%.1f" % lock_ms if lock_ms is not None else "not locked"), spread(errors)


def follow_partner(path, seconds, ppm=100):
    """A partner whose master clock runs ppm fast reports its position every
    second; notes a second apart against the partner's own time line."""
    song = os.path.join(path.work, "seconds.mid")
    write_song(song, seconds + 30, every=int(1e6 / US_PER_TICK))

    def partner(p, lines):
        while lines.first("waiting")[0] is None and len(lines.lines) < 5:
            time.sleep(0.01)
        subprocess.Popen([p.kvtool, "sync-partner", "--start-at", "4:0", "--play-from", "0", "--drift", str(ppm),
                          "--seconds", str(seconds)], env=p.env(), stdout=subprocess.DEVNULL)

    rows, _, _ = path.play(song, None, ["--sync", "software"], seconds + 5, side=partner)
    ons = note_ons(rows)
    if not ons:
        return "no note arrived"
    # Song second k is master position k s, which the partner's clock
    # reaches after k / (1 + ppm) seconds.
    errors = [us - ons[0] - k * 1e6 / (1 + ppm / 1e6) for k, us in enumerate(ons)]
    shorter = (len(ons) - 1) * 1e6 - (ons[-1] - ons[0])
    return "%s; the run took %.2f ms less than the song's own clock (the drift alone: %.2f ms)" % (
        spread(errors), shorter / 1000, (len(ons) - 1) * 1e6 * ppm / (1e6 + ppm) / 1000)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    seconds, which, drift_seconds = 30, "both", 0
    args = sys.argv[2:]
    for i in range(0, len(args) - 1, 2):
        if args[i] == "--seconds":
            seconds = int(args[i + 1])
        elif args[i] == "--path":
            which = args[i + 1]
        elif args[i] == "--drift-seconds":
            drift_seconds = int(args[i + 1])
    random.seed(1)
    with tempfile.TemporaryDirectory(prefix="kvsyncbench") as work:
        song = os.path.join(work, "eighths.mid")
        write_song(song, seconds + 30)
        paths = []
        if which in ("loopback", "both"):
            paths.append(Loopback(build, work))
        if which in ("jack", "both"):
            paths.append(Jack(build, work))
        print("load average %.2f, %d s per run" % (os.getloadavg()[0], seconds))
        for p in paths:
            if isinstance(p, Jack):
                p.__enter__()
            try:
                notes, f8 = internal(p, song, seconds)
                print("%-8s internal clock, notes against the ideal: %s" % (p.name, notes))
                print("%-8s sent F8 against the ideal grid:         %s" % (p.name, f8))
                print("%-8s following 125 BPM +-1 ms, notes:        %s" % (p.name, follow_clock(p, song, seconds)))
                for skip in (0, 4):
                    lock, start = follow_mtc(p, song, min(seconds, 20), skip)
                    print("%-8s MTC 25 fps from index %d: lock after %s ms from the first quarter frame" %
                          (p.name, skip, lock))
                    print("%-8s MTC 25 fps, notes against the code:     %s" % (p.name, start))
                if drift_seconds:
                    print("%-8s partner drifting 100 ppm for %d s: %s" %
                          (p.name, drift_seconds, follow_partner(p, drift_seconds)))
            finally:
                if isinstance(p, Jack):
                    p.__exit__(None, None, None)


if __name__ == "__main__":
    main()
