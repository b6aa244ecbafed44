#!/usr/bin/env bash
# make_icon.sh RSVG_CONVERT SVG OUT.ico SIZE...
# Draws the SVG at each size and writes the PNGs into one Windows icon file. Since Windows Vista an
# icon image may be a PNG as it is, so no bitmap conversion is needed.
set -euo pipefail
rsvg=$1 svg=$2 out=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

byte() { printf '%b' "\\0$(printf '%03o' $(($1 & 255)))"; }
le16() { byte "$1"; byte $(($1 >> 8)); }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16)); }

offset=$((6 + 16 * $#))
{
    le16 0  # reserved
    le16 1  # an icon, not a cursor
    le16 $#
    for size in "$@"; do
        "$rsvg" -w "$size" -h "$size" -o "$work/$size.png" "$svg"
        length=$(stat -c %s "$work/$size.png")
        byte $((size % 256))  # 0 stands for 256
        byte $((size % 256))
        byte 0                # no palette
        byte 0
        le16 1                # planes
        le16 32               # bits per pixel
        le32 "$length"
        le32 "$offset"
        offset=$((offset + length))
    done
    for size in "$@"; do cat "$work/$size.png"; done
} >"$work/icon.ico"
mv "$work/icon.ico" "$out"
