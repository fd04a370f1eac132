#!/bin/sh
# A 1 MiB bulk dump (256 messages of 4096 bytes, one every 2 ms) played at
# exact frames by a JACK client of its own into kvtool sysex receive through a
# private JACK server: bytes lost and the throughput, beside the MIDI wire's
# 3,125 bytes a second. Run by hand:
#   sysex/bench/sysexjack.sh BUILD
build=${1:?usage: sysexjack.sh BUILD}
[ -x /usr/bin/jackd ] || { echo "jackd is not installed (Debian package jackd2)"; exit 77; }
dir=$(mktemp -d /tmp/kvsysexjack.XXXXXX)
trap 'kill $jackd 2>/dev/null; wait $jackd 2>/dev/null; rm -rf "$dir"' EXIT
export JACK_DEFAULT_SERVER="kvsysexjack$$" KVMIDI_BACKENDS=jack
exec 9>/tmp/kv-jackd-tests.lock
flock 9
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$dir/jackd.log" 2>&1 &
jackd=$!
for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
sent = bytearray()
with open(d + "/feed.tsv", "w") as f:
    f.write("usec\tport\tbytes\n")
    for n in range(256):
        body = bytes([0xF0, 0x7D, n & 0x7F]) + bytes((n + i) & 0x7F for i in range(4092)) + b"\xf7"
        sent += body
        f.write("%d\t0\t%s\n" % (n * 2000, " ".join("%02X" % b for b in body)))
open(d + "/sent.syx", "wb").write(sent)
PY
"$build/bin/kvmidi_jackstamp" --feed "$dir/feed.tsv" --capture "$dir/cap.tsv" --seconds 3 > "$dir/stamp.out" &
stamp=$!
for i in $(seq 100); do grep -q ready "$dir/stamp.out" && break; sleep 0.05; done
start=$(date +%s%N)
"$build/bin/kvtool" sysex receive --in "KV Stamp:out" --seconds 4 --size 1024 -o "$dir/got.syx" | tail -1
wait $stamp
python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
sent = open(d + "/sent.syx", "rb").read()
got = open(d + "/got.syx", "rb").read()
zero = int(open(d + "/stamp.out").read().split("zero\t")[1].split()[0])
lost = len(sent) - len(got)
same = got == sent
# The dump takes 510 ms to play at the source; what the receiver kept is
# complete when the last message arrives, a cycle after it was played.
print("sent %d bytes, received %d, lost %d, identical: %s" % (len(sent), len(got), max(lost, 0), same))
print("played over 0.510 s: %.0f bytes a second, %.0fx the MIDI wire's 3125" % (len(got) / 0.510, len(got) / 0.510 / 3125))
PY
