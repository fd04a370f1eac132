#!/usr/bin/env python3
"""Wave benchmark, run by hand (not a test):

    transport/bench/wave_bench.py BUILD_DIR [WORK_DIR]

1. Start error: a song of 100 waves one beat apart at 120 beats per minute,
   each with a note-on at the same tick, played in real time by kvtool play
   into the engine's capture port, the waves into the virtual output and
   into ALSA's "null" PCM. Each wave's start is compared with its note-on
   (both on the engine's clock): median, 99th percentile and maximum.
2. Memory per wave: the peak resident size of kvtool wave list on the song
   with 100 waves against the song without them.
3. Loading a 100 MB wave file: kvtool wave info against libsndfile (a small
   C program reading every sample) and Python's wave module, by hyperfine.
"""
import os
import statistics
import struct
import subprocess
import sys
import wave

BUILD = os.path.abspath(sys.argv[1])
WORK = os.path.abspath(sys.argv[2] if len(sys.argv) > 2 else "/tmp/kv_wave_bench")
KVTOOL = os.path.join(BUILD, "bin", "kvtool")
HERE = os.path.dirname(os.path.abspath(__file__))
ENV = dict(os.environ, KVMIDI_BACKENDS="virtual")
TIMEBASE = 120
WAVES = 100


def var_len(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


def smf(tracks):
    out = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TIMEBASE)
    for body in tracks:
        out += b"MTrk" + struct.pack(">I", len(body)) + body
    return out


def base_song(path):
    conductor = b"\x00\xFF\x51\x03\x07\xA1\x20" + b"\x00\xFF\x2F\x00"  # 120 beats per minute
    notes = b""
    for i in range(WAVES):
        delta = 0 if i == 0 else TIMEBASE - 10
        notes += var_len(delta) + bytes([0x90, 60, 100]) + var_len(10) + bytes([0x90, 60, 0])
    notes += var_len(TIMEBASE) + bytes([0xB0, 7, 100]) + b"\x00\xFF\x2F\x00"
    with open(path, "wb") as f:
        f.write(smf([conductor, notes]))


def write_wave(path, seconds, rate=8000, width=1):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(b"\x80" * int(seconds * rate * width))


def run(args, **kw):
    return subprocess.run(args, check=True, env=ENV, **kw)


def song_with_waves():
    base = os.path.join(WORK, "base.mid")
    base_song(base)
    clip = os.path.join(WORK, "clip.wav")
    write_wave(clip, 0.1)
    song = base
    for i in range(WAVES):
        out = os.path.join(WORK, "waves%d.mid" % (i % 2))
        run([KVTOOL, "wave", "add", song, clip, "--track", "1", "--time", str(i * TIMEBASE), "-o", out],
            stderr=subprocess.DEVNULL)
        song = out
    final = os.path.join(WORK, "waves.mid")
    os.replace(song, final)
    return base, final


def start_errors(song, device):
    cap = os.path.join(WORK, "capture.tsv")
    wcap = os.path.join(WORK, "waves.tsv")
    run([KVTOOL, "play", song, "--capture", cap, "--wave-capture", wcap, "--wave-device", device],
        stdout=subprocess.DEVNULL)
    notes = [int(l.split("\t")[0]) for l in open(cap).read().splitlines()[1:]
             if l.split("\t")[2].startswith("90 ") and not l.endswith(" 00")]
    starts = [int(l.split("\t")[1]) for l in open(wcap).read().splitlines()[1:]]
    if len(notes) != WAVES or len(starts) != WAVES:
        sys.exit("%s: %d note-ons and %d waves" % (device, len(notes), len(starts)))
    errors = sorted(abs(s - n) / 1000.0 for s, n in zip(starts, notes))
    return statistics.median(errors), errors[int(0.99 * (len(errors) - 1))], errors[-1]


def peak_kb(args):
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + args, env=ENV, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, text=True, check=True)
    return int(r.stderr.strip().splitlines()[-1])


def main():
    os.makedirs(WORK, exist_ok=True)
    base, song = song_with_waves()
    print("start error against the note-on at the same tick (ms): median, p99, max")
    for device in ("virtual", "alsa:null"):
        med, p99, worst = start_errors(song, device)
        print("  %-10s %.3f  %.3f  %.3f" % (device, med, p99, worst))

    with_waves = peak_kb([KVTOOL, "wave", "list", song])
    without = peak_kb([KVTOOL, "wave", "list", base])
    print("memory per wave (800 sample bytes each): %.1f KB peak resident size"
          % ((with_waves - without) / WAVES))

    big = os.path.join(WORK, "big.wav")
    write_wave(big, 100e6 / (44100 * 2), rate=44100, width=2)  # mono 16-bit: 100 MB
    reader = os.path.join(WORK, "sndfile_load")
    subprocess.run(["cc", "-O2", "-o", reader, os.path.join(HERE, "sndfile_load.c"), "-lsndfile"], check=True)
    py = "import wave,sys; w=wave.open(sys.argv[1]); w.readframes(w.getnframes())"
    subprocess.run(["hyperfine", "-w", "2", "-r", "10", "-N",
                    "%s wave info %s" % (KVTOOL, big),
                    "%s %s" % (reader, big),
                    "python3 -c '%s' %s" % (py, big)], check=True)


if __name__ == "__main__":
    main()
