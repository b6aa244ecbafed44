#!/bin/sh
# Seeds of the script reader's fuzz target: every batch of the given scripts as a file of its
# own in the folder $1. UTF-16 scripts are turned into UTF-8 first; scripts that are not there
# (the public samples outside the repository) are left out.
set -e
out=$1
shift
mkdir -p "$out"
for script in "$@"; do
    [ -f "$script" ] || continue
    name=$(basename "$script" .sql)
    if head -c 2 "$script" | od -An -tx1 | grep -q 'ff fe'; then
        iconv -f UTF-16 -t UTF-8 "$script"
    else
        cat "$script"
    fi | tr -d '\r' | awk -v out="$out" -v name="$name" '
        BEGIN { n = 0; file = sprintf("%s/%s-%04d.sql", out, name, n) }
        /^[ \t]*[Gg][Oo][ \t]*$/ { close(file); n++; file = sprintf("%s/%s-%04d.sql", out, name, n); next }
        { print > file }'
done
