#!/bin/sh
# A JACK transport master starts, locates and stops a song that follows it:
# kvtool play --sync software with kvtool sync-partner --jack between it and
# a private JACK server (one at a time on the machine, under the JACK tests'
# lock). Skipped (77) without jackd.
# Arguments: kvtool, a song, a scratch folder.
kvtool=$1 song=$2 dir=$3
[ -x /usr/bin/jackd ] && [ -x /usr/bin/jack_transport ] || exit 77
mkdir -p -m 700 "$dir/runtime" || exit 1
export XDG_RUNTIME_DIR="$dir/runtime" KVMIDI_BACKENDS=virtual JACK_DEFAULT_SERVER="kvsync$$"
exec 9>/tmp/kv-jackd-tests.lock
flock 9
jackd -r -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 > "$dir/jackd.log" 2>&1 &
jackd=$!
trap 'kill $jackd 2>/dev/null; wait $jackd 2>/dev/null' EXIT
for i in $(seq 50); do jack_lsp > /dev/null 2>&1 && break; sleep 0.1; done
"$kvtool" play "$song" --sync software --port 'Kelvane Capture' > "$dir/play.out" &
play=$!
# The partner joins once the program waits for it (it has no ports to wait
# for), and is given three seconds to connect to the program and the server.
for i in $(seq 100); do grep -q waiting "$dir/play.out" && break; sleep 0.1; done
"$kvtool" sync-partner --jack --seconds 20 > "$dir/partner.out" 2>&1 &
partner=$!
sleep 3
# The transport rolls from one second in, then stops; the run ends with it.
(printf 'locate 48000\nplay\n'; sleep 1; printf 'stop\nquit\n') | timeout 10 jack_transport > /dev/null 2>&1
wait $play || exit 1
kill $partner 2>/dev/null
wait $partner 2>/dev/null
cat "$dir/play.out"
