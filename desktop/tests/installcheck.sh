#!/bin/sh
# Checks of an installed tree, one per ctest:
#   installcheck.sh CHECK PREFIX APP_ID IMPOSTOR SOURCE_DIR
# IMPOSTOR is a shared library that is neither of the program's own; the
# programs run with a hostile LD_LIBRARY_PATH holding it under both their
# names. Exit 0 passed, 1 failed, 77 skipped (a tool the check needs is
# missing).
set -eu

check=$1
prefix=$2
app_id=$3
impostor=$4
source_dir=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/kv-installcheck.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

skip_without() {
    command -v "$1" >/dev/null 2>&1 || { echo "$1 is not installed: skipped"; exit 77; }
}

hostile_library_path() {
    mkdir -p "$work/hostile"
    cp "$impostor" "$work/hostile/libkvplib.so"
    cp "$impostor" "$work/hostile/libkvmidi.so"
    echo "$work/hostile"
}

# The width and height of a PNG file, from its header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }'
}

# Runs the installed programs as a user would, in a home of their own.
run_as_user() {
    mkdir -p "$work/home/run"
    chmod 700 "$work/home/run"
    env HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data" \
        XDG_RUNTIME_DIR="$work/home/run" QT_QPA_PLATFORM=offscreen KVMIDI_BACKENDS=virtual \
        LD_LIBRARY_PATH="$(hostile_library_path)" PATH="$prefix/bin:$PATH" "$@"
}

case $check in
layout)
    for f in bin/kvpro bin/kvtool lib/libkvplib.so lib/libkvmidi.so \
        "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
        "share/mime/packages/$app_id.xml" "share/icons/hicolor/scalable/apps/$app_id.svg" \
        share/man/man1/kvpro.1.gz share/man/man1/kvtool.1.gz; do
        [ -f "$prefix/$f" ] || fail "$f is not installed"
    done
    for size in 16 22 24 32 48 64 128 256; do
        png="$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png"
        [ -f "$png" ] || fail "no ${size}x$size icon"
        [ "$(png_size "$png")" = "${size}x$size" ] || fail "the ${size}x$size icon is $(png_size "$png")"
    done
    # share/ whole, whatever folders it holds, but for its own README.
    (cd "$source_dir/share" && find . -type f ! -path ./README.md) | while read -r f; do
        cmp -s "$source_dir/share/$f" "$prefix/share/kelvane-professional/$f" ||
            fail "share/$f is not installed as it is"
    done
    for f in "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"; do
        ! grep -n '@[A-Z_]*@' "$prefix/$f" || fail "$f has a placeholder left"
    done
    for page in kvpro kvtool; do
        ! gzip -dc "$prefix/share/man/man1/$page.1.gz" | grep -n '@[A-Z_]*@' || fail "$page.1 has a placeholder left"
    done
    ;;
own_libraries)
    # ldd resolves as the loader does, LD_LIBRARY_PATH included.
    skip_without ldd
    found=$(LD_LIBRARY_PATH="$(hostile_library_path)" ldd "$prefix/bin/kvpro" |
        awk '$1 == "libkvplib.so" { print $3 }')
    [ -n "$found" ] || fail "kvpro does not resolve libkvplib.so"
    [ "$(realpath "$found")" = "$(realpath "$prefix/lib/libkvplib.so")" ] ||
        fail "kvpro takes libkvplib.so from $found"
    ;;
kvtool_info)
    out=$(run_as_user kvtool info "$source_dir/tools/kvtool/tests/twotracks.mid") || fail "kvtool info failed"
    printf '%s\n' "$out" | grep -q "$(printf '^1\tPiano\t\t0\t1\t3\t2\t360$')" || fail "kvtool info printed: $out"
    ;;
kvtool_engine)
    # The impostor engine has no entry points: binding it fails.
    out=$(run_as_user kvtool engine-info) || fail "kvtool engine-info failed"
    printf '%s\n' "$out" | grep -q '^library name *KVMidi$' || fail "kvtool engine-info printed: $out"
    ;;
desktop_open)
    # A file manager opening a song runs the desktop entry's Exec line with
    # %f replaced by the file's path. The song has a note in track zero, so
    # loading it shows message 267: its number on standard error shows that
    # the program opened the file it was given.
    mkdir -p "$work/songs"
    song="$work/songs/note in track zero.mid"
    printf 'MThd\0\0\0\6\0\1\0\2\0\170MTrk\0\0\0\14\0\220\74\100\170\200\74\0\0\377\57\0MTrk\0\0\0\4\0\377\57\0' \
        >"$song"
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
    [ "${exec_line#* }" = "%f" ] || fail "unexpected Exec line: $exec_line"
    run_as_user "${exec_line%% *}" "$song" --quit-after-startup 2>"$work/stderr" ||
        fail "kvpro failed: $(cat "$work/stderr")"
    grep -q 'message 267:' "$work/stderr" || fail "kvpro did not open the song: $(cat "$work/stderr")"
    [ -s "$work/home/data/Kelvane Professional/patches.bin" ] || fail "kvpro compiled no patch names"
    ;;
desktop_entry)
    skip_without desktop-file-validate
    entry="$prefix/share/applications/$app_id.desktop"
    desktop-file-validate "$entry" || fail "desktop-file-validate"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no icon named $icon"
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    [ -x "$prefix/bin/$program" ] || fail "Exec names $program, which is not installed"
    ;;
appstream)
    skip_without appstreamcli
    metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
    launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
    [ -f "$prefix/share/applications/$launchable" ] || fail "launchable $launchable is not installed"
    ;;
mime)
    skip_without update-mime-database
    mkdir -p "$work/mime"
    cp -r "$prefix/share/mime/packages" "$work/mime/"
    update-mime-database "$work/mime" || fail "update-mime-database"
    grep -qx 'application/x-kelvane-clipboard:\*\.kvc' "$work/mime/globs" || fail "no *.kvc in the database"
    ;;
man_pages)
    skip_without man
    for page in kvpro kvtool; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$page.1: $warnings"
    done
    ;;
man_commands)
    # Every command kvtool --help lists has its entry in kvtool.1.
    page=$(gzip -dc "$prefix/share/man/man1/kvtool.1.gz")
    commands=$("$prefix/bin/kvtool" --help | awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [a-z]/ { print $1 }')
    [ -n "$commands" ] || fail "kvtool --help lists no commands"
    for c in $commands; do
        roff=$(printf '%s' "$c" | sed 's/-/\\-/g')
        printf '%s\n' "$page" | grep -qF -e ".B $roff" -e ".BI $roff " -e "\\fB$roff\\fR" ||
            fail "kvtool.1 does not describe '$c'"
    done
    ;;
*)
    fail "unknown check $check"
    ;;
esac
