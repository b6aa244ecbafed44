#!/usr/bin/env bash
# Prepares SQLCipher's single-file source (the amalgamation) for the Windows build, from
# Debian's own source package of the release this machine runs:
#   prepare-source.sh OUT_DIR
# writes OUT_DIR/sqlite3.c, sqlite3.h, sqlcipher.h (the crypto provider interface) and VERSION.
# The package is fetched once through a private apt setup (the release's deb-src lines, made from
# the machine's own sources); the machine's apt state is neither read for packages nor changed.
# A later run finds OUT_DIR/VERSION and does nothing, so incremental builds do not fetch again.
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
[ -s "$out/VERSION" ] && [ -s "$out/sqlite3.c" ] && exit 0

work=$out/work
rm -rf "$work"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/apt/sources.d"

# deb-src lines of this Debian release's own suites (bookworm, -updates, -security), taken from
# the machine's one-line and deb822 sources; other vendors' repositories are left out.
. /etc/os-release
release=${VERSION_CODENAME:?no VERSION_CODENAME in /etc/os-release}
{
    { cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null || true; } |
        awk -v r="$release" '
            $1 == "deb" || $1 == "deb-src" {
                i = 2; opts = ""
                if ($2 ~ /^\[/) { while ($i !~ /\]$/) { opts = opts $i " "; i++ } opts = opts $i " "; i++ }
                uri = $i; suite = $(i + 1); comps = ""
                for (j = i + 2; j <= NF; j++) comps = comps " " $j
                if (suite == r || suite == r "-updates" || suite == r "-security")
                    print "deb-src " opts uri " " suite comps
            }'
    { cat /etc/apt/sources.list.d/*.sources 2>/dev/null || true; } |
        awk -v r="$release" '
            function flush(   u, s, nu, ns, a, b) {
                if (types ~ /deb/ && uris != "") {
                    nu = split(uris, a, " "); ns = split(suites, b, " ")
                    for (u = 1; u <= nu; u++) for (s = 1; s <= ns; s++)
                        if (b[s] == r || b[s] == r "-updates" || b[s] == r "-security")
                            print "deb-src " (key != "" ? "[signed-by=" key "] " : "") a[u] " " b[s] " " comps
                }
                types = uris = suites = comps = key = ""
            }
            /^[ \t]*$/ { flush(); next }
            /^#/ { next }
            /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
            /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
            /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
            /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
            /^Signed-By:[ \t]*\// { sub(/^Signed-By:[ \t]*/, ""); key = $0 }
            END { flush() }'
} | sort -u >"$work/apt/sources.list"
if [ ! -s "$work/apt/sources.list" ]; then
    echo "prepare-source: no source of Debian $release found in /etc/apt" >&2
    exit 1
fi

apt=(apt-get -q
     -o "Dir::Etc::SourceList=$work/apt/sources.list"
     -o "Dir::Etc::SourceParts=$work/apt/sources.d"
     -o "Dir::State::Lists=$work/apt/lists"
     -o "Dir::Cache=$work/apt/cache"
     -o "Dir::State::status=/dev/null"
     -o "APT::Sandbox::User=$(id -un)"
     -o "Debug::NoLocking=1")
"${apt[@]}" update >"$work/apt-update.log" 2>&1 ||
    { cat "$work/apt-update.log" >&2; exit 1; }

# The version of the Linux build's library when it is installed, so both builds share one source.
package=sqlcipher
linux_version=$(dpkg-query -W -f='${source:Version}' libsqlcipher-dev 2>/dev/null || true)
(cd "$work" && "${apt[@]}" source --download-only "$package${linux_version:+=$linux_version}" ||
    "${apt[@]}" source --download-only "$package") >"$work/apt-source.log" 2>&1 ||
    { cat "$work/apt-source.log" >&2; exit 1; }
dsc=$(ls "$work"/sqlcipher_*.dsc | head -n 1)
dpkg-source --no-check -x "$dsc" "$work/source" >"$work/unpack.log" 2>&1 ||
    { cat "$work/unpack.log" >&2; exit 1; }

# The amalgamation is generated with host tools (a C compiler for lemon, tclsh); no crypto
# library is looked for, the Windows build brings its own provider.
mkdir -p "$work/amalgamation"
(cd "$work/amalgamation" &&
    env -u CFLAGS -u CC -u LDFLAGS "$work/source/configure" --with-crypto-lib=none --disable-tcl \
        >"$work/configure.log" 2>&1 &&
    make -j2 sqlite3.c >"$work/make.log" 2>&1) ||
    { tail -n 30 "$work"/configure.log "$work"/make.log >&2 2>/dev/null; exit 1; }

cp "$work/amalgamation/sqlite3.c" "$work/amalgamation/sqlite3.h" "$work/source/src/sqlcipher.h" "$out/"
basename "$dsc" .dsc | sed 's/^sqlcipher_//' >"$out/VERSION"
# Kept: the fetched package files and the logs; the unpacked tree and apt's lists are not needed.
rm -rf "$work/amalgamation" "$work/source" "$work/apt/lists" "$work/apt/cache"
