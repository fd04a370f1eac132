#!/usr/bin/env bash
# Checks the Debian package on a clean Debian 12 system:
#
#     scripts/checkpackage.sh [BUILD_DIR]      (default: build)
#
# Makes the package from the build folder (`cpack -G DEB`; build first), then
# builds a minimal bookworm system with mmdebstrap, installs the package there
# with apt (its dependencies come from the Debian mirror) and, inside it, runs
# `kvpro --quit-after-startup` offscreen and `kvtool info` on a song. Prints
# how long each step took. Needs root (or mmdebstrap's unshare mode), network
# access to a Debian mirror (KV_DEBIAN_MIRROR, default deb.debian.org) and
# mmdebstrap (scripts/setup.sh --dev). Run by hand; not part of ctest.
set -euo pipefail

# Inside the new system, as mmdebstrap's customize hook: $2 is its root.
if [[ "${1:-}" == "--in-root" ]]; then
    root=$2
    ms() { date +%s%3N; }
    run() { chroot "$root" env HOME=/root QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=/tmp/run "$@"; }
    mkdir -p "$root/tmp/run"
    chmod 700 "$root/tmp/run"
    echo "checkpackage: installed: $(chroot "$root" dpkg-query -W -f='${Package} ${Version}' kelvane-professional)"
    echo "checkpackage: libkvplib.so resolves to $(run ldd /usr/bin/kvpro | awk '$1 == "libkvplib.so" { print $3 }')"
    start=$(ms)
    run kvpro --quit-after-startup
    echo "checkpackage: kvpro --quit-after-startup: exit 0 in $(($(ms) - start)) ms (first run)"
    start=$(ms)
    run kvpro --quit-after-startup
    echo "checkpackage: kvpro --quit-after-startup: exit 0 in $(($(ms) - start)) ms (second run)"
    [[ -s "$root/root/.local/share/Kelvane Professional/patches.bin" ]] ||
        { echo "checkpackage: kvpro compiled no patch names" >&2; exit 1; }
    start=$(ms)
    run kvtool info /tmp/twotracks.mid
    echo "checkpackage: kvtool info: exit 0 in $(($(ms) - start)) ms"
    run env KVMIDI_BACKENDS=virtual kvtool engine-info | grep -q '^library name *KVMidi$' ||
        { echo "checkpackage: kvtool does not load the installed engine" >&2; exit 1; }
    echo "checkpackage: kvtool engine-info: the installed engine loads"
    [[ -f "$root/usr/share/sounds/sf2/TimGM6mb.sf2" ]] ||
        { echo "checkpackage: the SoundFont was not installed with the package" >&2; exit 1; }
    echo "checkpackage: the SoundFont came with the package"
    exit 0
fi

source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
mirror=${KV_DEBIAN_MIRROR:-http://deb.debian.org/debian}
command -v mmdebstrap >/dev/null || { echo "checkpackage: mmdebstrap is missing (scripts/setup.sh --dev)" >&2; exit 1; }

seconds() { date +%s.%N; }
took() { awk -v from="$1" -v to="$(seconds)" 'BEGIN { printf "%.1f s", to - from }'; }

start=$(seconds)
# The package holds what `cmake --install` takes from the build folder.
(cd "$build" && flock /tmp/kvbuild.lock cpack -G DEB >/dev/null)
deb=$(ls -t "$build"/kelvane-professional_*.deb | head -n 1)
echo "checkpackage: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, made in $(took "$start")"
echo "checkpackage: Depends: $(dpkg-deb -f "$deb" Depends)"

# The system is thrown away afterwards: /dev/null as the target keeps nothing.
# apt hands the package's path to dpkg inside the new system: the hook makes
# the file available there under the same path.
start=$(seconds)
mmdebstrap --variant=apt --quiet \
    --hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount \
    --include="$deb" \
    --customize-hook="copy-in '$source_dir/tools/kvtool/tests/twotracks.mid' /tmp" \
    --customize-hook="'$source_dir/scripts/checkpackage.sh' --in-root \"\$1\"" \
    bookworm /dev/null "$mirror"
echo "checkpackage: passed; the clean system with the package, and the checks, took $(took "$start")"
