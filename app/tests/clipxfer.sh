#!/bin/sh
# A clipboard file handed from one process to another through the X
# clipboard of a private Xvfb: what the second saves must be the first's
# file byte for byte. Exit 77 (skipped) without Xvfb.
# usage: clipxfer.sh KVTOOL CLIPXFER SONG WORKDIR DISPLAYNUMBER
set -u
kvtool=$1 xfer=$2 song=$3 work=$4 display=$5
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
"$kvtool" clip copy "$song" --tracks 0,1 -o "$work/in.kvc" || exit 1

Xvfb ":$display" -nolisten tcp -screen 0 640x480x24 >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $xvfb $owner 2>/dev/null; wait 2>/dev/null' EXIT
owner=
tries=0
until [ -S "/tmp/.X11-unix/X$display" ]; do
  tries=$((tries + 1))
  [ $tries -gt 200 ] && { echo "Xvfb :$display did not start"; cat "$work/xvfb.log"; exit 1; }
  kill -0 $xvfb 2>/dev/null || { echo "Xvfb :$display failed"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.05
done
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb

"$xfer" put "$work/in.kvc" "$work/ready" &
owner=$!
tries=0
until [ -e "$work/ready" ]; do
  tries=$((tries + 1))
  kill -0 $owner 2>/dev/null || { echo "the first process failed"; exit 1; }
  [ $tries -gt 400 ] && { echo "the first process never put its clipboard"; exit 1; }
  sleep 0.05
done
"$xfer" get "$work/out.kvc" || { echo "the second process could not save the clipboard"; exit 1; }
cmp "$work/in.kvc" "$work/out.kvc" || exit 1
echo "the clipboard file came through whole ($(wc -c <"$work/out.kvc") bytes)"
