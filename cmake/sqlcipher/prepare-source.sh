#!/usr/bin/env bash
# Prepares SQLCipher's single-file source (the amalgamation) for the Windows build, from
# Debian's own source package of the release this machine runs:
#   prepare-source.sh OUT_DIR
# writes OUT_DIR/sqlite3.c, sqlite3.h, sqlcipher.h (the crypto provider interface) and VERSION.
# The package is fetched through a private apt setup (the release's deb-src lines, made from
# the machine's own sources); the machine's apt state is neither read for packages nor changed.
# A later run finds OUT_DIR/VERSION and does nothing, so incremental builds do not fetch again;
# after a clean, the package kept in OUT_DIR/work is unpacked again without a fetch.
set -euo pipefail
out=$(mkdir -p "$1" && cd "$1" && pwd)
[ -s "$out/VERSION" ] && [ -s "$out/sqlite3.c" ] && exit 0
work=$out/work

# deb-src lines of this Debian release's own suites (bookworm, -updates, -security), made from
# the machine's one-line and deb822 sources; other vendors' repositories are left out.
debian_sources() {
    local release
    release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$release" ] || { echo "prepare-source: no VERSION_CODENAME in /etc/os-release" >&2; return 1; }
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
}

# Downloads the source package (.dsc, tarballs) into $work.
fetch() {
    local apt_dir=$work/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.d"
    debian_sources | sort -u >"$apt_dir/sources.list"
    if [ ! -s "$apt_dir/sources.list" ]; then
        echo "prepare-source: no Debian source found in /etc/apt" >&2
        return 1
    fi
    local apt=(apt-get -q
               -o "Dir::Etc::SourceList=$apt_dir/sources.list"
               -o "Dir::Etc::SourceParts=$apt_dir/sources.d"
               -o "Dir::State::Lists=$apt_dir/lists"
               -o "Dir::Cache=$apt_dir/cache"
               -o "Dir::State::status=/dev/null"
               -o "APT::Sandbox::User=$(id -un)"
               -o "Debug::NoLocking=1")
    "${apt[@]}" update >"$work/apt-update.log" 2>&1 ||
        { cat "$work/apt-update.log" >&2; return 1; }
    # The version of the Linux build's library when it is installed, so both builds share one
    # source; else the release's newest.
    local version
    version=$(dpkg-query -W -f='${source:Version}' libsqlcipher-dev 2>/dev/null || true)
    (cd "$work" && { "${apt[@]}" source --download-only "sqlcipher${version:+=$version}" ||
                     "${apt[@]}" source --download-only sqlcipher; }) >"$work/apt-source.log" 2>&1 ||
        { cat "$work/apt-source.log" >&2; return 1; }
    rm -rf "$apt_dir"
}

rm -rf "$work/source" "$work/amalgamation" "$work/apt"
mkdir -p "$work"
ls "$work"/sqlcipher_*.dsc >/dev/null 2>&1 || fetch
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
# Kept: the fetched package and the logs; the unpacked tree is not needed any more.
rm -rf "$work/amalgamation" "$work/source"
