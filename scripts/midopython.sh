# Sourced by the benchmarks whose peer runs on mido: sets mido_python to a
# python3 that imports mido, or stops the caller with a message. The Debian
# package puts mido in the system python, which a python3 earlier on PATH
# (pyenv, a virtual environment) may not see.
mido_python=
for candidate in python3 /usr/bin/python3; do
    if "$candidate" -c 'import mido' 2>/dev/null; then
        mido_python=$candidate
        break
    fi
done
[ -n "$mido_python" ] || { echo "$(basename "$0"): no python3 with mido (apt-get install python3-mido)" >&2; exit 1; }
