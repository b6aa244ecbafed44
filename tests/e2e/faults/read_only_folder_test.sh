#!/usr/bin/env bash
# A copy whose folder the user may not write (an installed program): the INI file and the data
# files go to the user's data folder, and nothing is written beside the program.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

start_server
install_portable_copy
home=$work/home
mkdir -p "$home"
chmod 755 "$work"
if [ "$(id -u)" -eq 0 ]; then
    # root may write anywhere: the program runs as an ordinary user instead.
    chown -R nobody "$home" "$work/config"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
else
    chmod 555 "$app"
    as_user=()
fi
before=$(ls -A "$app")

HOME=$home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME= "${as_user[@]}" "$app/quillon" \
    >>"$work/quillon.log" 2>&1 &
quillon_pid=$!
started+=("$quillon_pid")
log_on demo save
set_alias orders o
close_with_alt_f4 "$quillon_pid"

data=$home/.local/share/Brackwell/Quillon
for file in conns.db tAliases.db quillon.INI; do
    [ -s "$data/$file" ] || fail "$file is not in the user's data folder: $(ls -A "$data" 2>&1)"
done
[ "$(ls -A "$app")" = "$before" ] || fail "files were written beside the program: $(ls -A "$app")"
sqlite3 "$data/tAliases.db" 'SELECT ALIASNAME FROM TablesAliases' | grep -qx o ||
    fail "the alias was not stored"
echo "passed"
