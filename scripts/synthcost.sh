#!/usr/bin/env bash
# Measures the built-in synthesiser beside FluidSynth alone, on the same
# SoundFont and audio driver in the same run: CPU idle and while playing,
# the time from the end of a song to the process's exit, and where the
# first notes land in the recorded sound. Needs a PulseAudio server it can
# start with a null sink (no sound card needed) and the fluidsynth program:
#   apt-get install pulseaudio pulseaudio-utils fluidsynth
# Usage: scripts/synthcost.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
font=/usr/share/sounds/sf2/TimGM6mb.sf2
for tool in pulseaudio parec fluidsynth python3; do
  command -v $tool >/dev/null || { echo "synthcost: $tool is not installed" >&2; exit 2; }
done
[[ -r $font ]] || { echo "synthcost: $font is missing (timgm6mb-soundfont)" >&2; exit 2; }

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run PULSE_RUNTIME_PATH=$work/run/pulse
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
  -L "module-null-sink sink_name=kvnull" -L module-native-protocol-unix 2>/dev/null
# The server is stopped by its process id, read before anything can fail.
server=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
stop_server() { kill "$server" 2>/dev/null || true; rm -rf "$work"; }
trap stop_server EXIT
pactl set-default-sink kvnull

python3 - "$build" "$font" "$work" <<'PY'
import ctypes, os, signal, struct, subprocess, sys, time, array
build, font, work = sys.argv[1:4]
hz = os.sysconf('SC_CLK_TCK')

def cpu(pid):
    f = open(f'/proc/{pid}/stat').read().rsplit(')', 1)[1].split()
    return (int(f[11]) + int(f[12])) / hz

def share(pid, seconds):
    c0, t0 = cpu(pid), time.monotonic()
    time.sleep(seconds)
    return 100 * (cpu(pid) - c0) / (time.monotonic() - t0)

def song(path):
    # Timebase 96, 120 bpm: one piano chord (4 notes) every quarter for 20 s,
    # each held an eighth.
    ev = bytearray(b'\x00\xff\x51\x03\x07\xa1\x20\x00\xc0\x00')
    for beat in range(40):
        for i, n in enumerate((48, 55, 60, 64)):
            ev += bytes([0x00 if i else (0x00 if beat == 0 else 0x30), 0x90, n, 100])
        ev += bytes([0x30, 0x80, 48, 0]) + b''.join(bytes([0, 0x80, n, 0]) for n in (55, 60, 64))
    ev += b'\x00\xff\x2f\x00'
    open(path, 'wb').write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(ev)) + ev)

def onsets(raw, count):
    # Times (s) at which the recording's level jumps: one per chord. Peaks
    # are taken over 5 ms blocks; a jump is a block four times louder than
    # the loudest of the 50 ms before it, at least 300 ms after the last.
    a = array.array('h', raw)
    block = 220
    peaks = [max(abs(v) for v in a[i:i + 2 * block:2]) for i in range(0, len(a) - 2 * block, 2 * block)]
    found = []
    for b in range(10, len(peaks)):
        t = b * block / 44100
        if peaks[b] > 100 and peaks[b] > 4 * max(peaks[b - 10:b]) and (not found or t - found[-1] > 0.3):
            found.append(t)
            if len(found) == count:
                break
    return found

mid = os.path.join(work, 'chords.mid')
song(mid)
env = dict(os.environ, KVMIDI_BACKENDS='fluidsynth')

# --- idle: the synthesiser open, nothing playing
os.environ['KVMIDI_BACKENDS'] = 'fluidsynth'
lib = ctypes.CDLL(os.path.join(build, 'bin/libkvmidi.so'))
entry = lib.KVMidiEntry
entry.restype = ctypes.c_void_p
init = ctypes.CFUNCTYPE(ctypes.c_int32, ctypes.c_char_p)(entry(4))
shutdown = ctypes.CFUNCTYPE(None)(entry(34))
key = sum(ctypes.c_byte(c).value for c in b'Kelvane GM Synth')
assert init(f'D0,{key}'.encode()) == 1, 'the synthesiser did not open'
time.sleep(2)
ours_idle = share(os.getpid(), 10)
t = time.monotonic(); shutdown(); ours_close = time.monotonic() - t

fs_cmd = ['fluidsynth', '-a', 'pulseaudio', '-m', 'oss', '-R', '0', '-i']
fs = subprocess.Popen(fs_cmd + ['-s', '-o', 'shell.port=9877', font], stdin=subprocess.DEVNULL,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(2)
fs_idle = share(fs.pid, 10)
t = time.monotonic(); fs.send_signal(signal.SIGTERM); fs.wait(); fs_term = time.monotonic() - t

# --- playing: the 20 s song, recorded from the null sink's monitor
def play(cmd):
    rec = subprocess.Popen(['parec', '-d', 'kvnull.monitor', '--format=s16le', '--rate=44100', '--channels=2',
                            '--latency-msec=10'], stdout=subprocess.PIPE)
    time.sleep(0.5)
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    time.sleep(4)
    playing = share(p.pid, 10)
    p.wait()
    end = time.monotonic()
    rec.send_signal(signal.SIGTERM)
    raw = rec.communicate()[0]
    return playing, end - start, raw

ours_play, ours_run, ours_raw = play([os.path.join(build, 'bin/kvtool'), 'play', mid])
fs_play, fs_run, fs_raw = play(fs_cmd + [font, mid])

print(f'                 idle %CPU  playing %CPU  song run (s)  close/exit (s)')
print(f'built-in synth   {ours_idle:9.1f}  {ours_play:12.1f}  {ours_run:12.2f}  {ours_close:14.3f}  (close: MidiLibShutdown)')
print(f'fluidsynth alone {fs_idle:9.1f}  {fs_play:12.1f}  {fs_run:12.2f}  {fs_term:14.3f}  (exit after SIGTERM)')
print('The song lasts 19.5 s after its first chord; the run time is from the start of the command to its exit.')
for name, raw in (('built-in synth', ours_raw), ('fluidsynth alone', fs_raw)):
    if os.environ.get('SYNTHCOST_KEEP'):
        open(os.path.join(os.environ['SYNTHCOST_KEEP'], name.split()[0] + '.raw'), 'wb').write(raw)
    on = onsets(raw, 6)
    if len(on) < 2:
        print(f'{name}: no sound reached the null sink'); continue
    print(f'{name}: first chords at ' + ', '.join(f'{1000 * (x - on[0]):.0f}' for x in on) +
          ' ms after the first (500 ms apart in the song)')
PY
