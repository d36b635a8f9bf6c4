#!/bin/sh
# Installs a build into a temporary prefix and checks what a player's desktop
# and a packager rely on: the game, the solver and the replay tool, the
# desktop entry, metainfo, manual pages, icons, data and notices; or, given a
# .deb, what Debian expects of the package.
#   install_test.sh BUILD_DIR BINDIR      (BINDIR relative to the prefix: bin or games)
#   install_test.sh --deb PACKAGE.deb
set -u

app_id=org.pelligran.pelligran
sizes="16 22 24 32 48 64 128 256"
source=$(cd "$(dirname "$0")/.." && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/pelligran-install.XXXXXX") || exit 1
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/usr
failures=0
checks=0

pass() { checks=$((checks + 1)); }
fail() {
    checks=$((checks + 1))
    failures=$((failures + 1))
    echo "FAIL: $*"
}
# check DESCRIPTION COMMAND...: passes when the command succeeds.
check() {
    what=$1
    shift
    if "$@" >"$tmp/out" 2>&1; then pass; else fail "$what"; sed 's/^/    /' "$tmp/out"; fi
}

# readme_links_resolve DOC_DIR: every relative link of the installed README
# points at a file or folder installed beside it.
readme_links_resolve() {
    grep -o '](\([^)]*\))' "$1/README.md" | sed 's/^](//; s/)$//' | grep -v '^[a-z]*:\|^#' | sort -u >"$tmp/links"
    missing=0
    while read -r link; do
        [ -e "$1/$link" ] || { echo "README.md links to $link, which is not installed"; missing=1; }
    done <"$tmp/links"
    [ -s "$tmp/links" ] && [ "$missing" = 0 ]
}

# manual_page_renders PAGE OUT SECTION...: the compressed manual page renders
# into OUT without a single groff warning and has every SECTION.
manual_page_renders() {
    page=$1 out=$2
    shift 2
    gzip -t "$page" || return 1
    MANWIDTH=80 man --warnings -l "$page" >"$out" 2>"$out.err" || return 1
    [ ! -s "$out.err" ] || { cat "$out.err"; return 1; }
    for section in "$@"; do
        grep -qx "$section" "$out" || { echo "no section $section"; return 1; }
    done
}

# The Debian package: lintian, the games layout, the documents Debian asks
# for, and a hardened, stripped game.
if [ "${1:-}" = --deb ]; then
    deb=$2
    check "the package $deb exists" test -f "$deb"
    lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1
    status=$?
    if [ "$status" -eq 0 ] && ! grep -q '^[EW]: ' "$tmp/lintian"; then pass; else
        fail "lintian reports errors or warnings (status $status)"
        sed 's/^/    /' "$tmp/lintian"
    fi
    check "the package is in section games" test "$(dpkg-deb -f "$deb" Section)" = games
    dpkg-deb -x "$deb" "$tmp/root"
    game=$tmp/root/usr/games/pelligran
    check "the game is /usr/games/pelligran" test -x "$game"
    check "nothing is in /usr/bin" test ! -e "$tmp/root/usr/bin"
    for tool in pelligran-solve pelligran-replay; do
        check "$tool is /usr/games/$tool" test -x "$tmp/root/usr/games/$tool"
        check "$tool has its manual page" gzip -t "$tmp/root/usr/share/man/man6/$tool.6.gz"
    done
    check "the census's table is /usr/share/pelligran/winnable.table" \
        cmp "$source/src/solver/winnable.table" "$tmp/root/usr/share/pelligran/winnable.table"
    doc=$tmp/root/usr/share/doc/pelligran
    check "the changelog is compressed in the documentation" gzip -t "$doc/changelog.gz"
    check "the copyright file is machine-readable" \
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright"
    for licence in Expat Hershey public-domain; do
        check "the copyright file gives the $licence terms" grep -qx "License: $licence" "$doc/copyright"
    done
    check "the installed README links only to installed files" readme_links_resolve "$doc"
    check "the game is stripped" sh -c "file -b '$game' | grep -q ', stripped'"
    check "the game is a position-independent executable" sh -c "readelf -h '$game' | grep -q 'Type:.*DYN'"
    check "the game binds every symbol at start (-z now)" sh -c "readelf -d '$game' | grep -q 'BIND_NOW'"
    check "the game has read-only relocations (-z relro)" sh -c "readelf -lW '$game' | grep -q GNU_RELRO"
    check "the game is built with the stack protector" sh -c "nm -D '$game' | grep -q __stack_chk_fail"
    check "the game is built with _FORTIFY_SOURCE" sh -c "nm -D '$game' | grep -q '__[a-z]*printf_chk'"
    check "the packaged game runs" sh -c "'$game' --version | grep -qx 'pelligran [0-9.]*'"
    check "the packaged replay tool runs" \
        sh -c "'$tmp/root/usr/games/pelligran-replay' --version | grep -qx 'pelligran-replay [0-9.]*'"
    echo "$((checks - failures)) passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
fi

build=$1
bindir=${2:-bin}

if ! cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1; then
    echo "FAIL: cmake --install"
    cat "$tmp/install.log"
    exit 1
fi

# The game itself.
game=$prefix/$bindir/pelligran
check "the game is installed as $bindir/pelligran and executable" test -x "$game" -a -f "$game"
# Asked for an X11 window with no X display, the installed game must start,
# fail to open its window and say so with status 1: this proves that it loads
# its libraries and runs. (Left to choose, SDL may fall back to a window that
# is never shown, so the X11 driver is named.)
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 30 "$game" >"$tmp/nodisplay" 2>&1 </dev/null
status=$?
if [ "$status" -eq 1 ] && grep -q '^Graphics error: ' "$tmp/nodisplay"; then
    pass
else
    fail "with no display the game ends with status 1 and a graphics error, not $status"
    sed 's/^/    /' "$tmp/nodisplay"
fi

# The desktop entry: valid, and naming the installed game and icon.
desktop=$prefix/share/applications/pelligran.desktop
check "desktop-file-validate passes" desktop-file-validate "$desktop"
if grep -q 'error:\|warning:' "$tmp/out"; then fail "desktop-file-validate is silent"; sed 's/^/    /' "$tmp/out"; else pass; fi
check "the desktop entry starts the game by name" grep -qx 'Exec=pelligran' "$desktop"
check "the desktop entry uses the installed icon" grep -qx 'Icon=pelligran' "$desktop"
check "the desktop entry lists the categories Game and BoardGame" grep -qx 'Categories=Game;BoardGame;' "$desktop"

# The AppStream metainfo: valid, and pointing at the desktop entry.
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
check "appstreamcli validate passes" appstreamcli validate --no-net --pedantic "$metainfo"
check "appstreamcli finds the desktop entry and icons the metainfo needs" \
    appstreamcli validate-tree --no-net --pedantic "$tmp"
check "the metainfo launches pelligran.desktop" \
    grep -q '<launchable type="desktop-id">pelligran.desktop</launchable>' "$metainfo"
check "the metainfo carries a release version" grep -q '<release version="[0-9][0-9.]*" date="[0-9-]*"' "$metainfo"

# The manual page renders without a single groff warning and has its parts.
man_page=$prefix/share/man/man6/pelligran.6.gz
check "the manual page is installed compressed" gzip -t "$man_page"
MANWIDTH=80 man --warnings -l "$man_page" >"$tmp/man.txt" 2>"$tmp/man.err"
if [ -s "$tmp/man.err" ]; then fail "man -l renders without warnings"; sed 's/^/    /' "$tmp/man.err"; else pass; fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS "SAVING AND LOADING" "FILE FORMAT" FILES "EXIT STATUS" \
    ENVIRONMENT; do
    check "the manual page has the section $section" grep -qx "$section" "$tmp/man.txt"
done
check "the manual page gives the cell offset" grep -q '14c + 2r' "$tmp/man.txt"
check "the manual page gives the file size" grep -q '98 bytes' "$tmp/man.txt"
for option in --fullscreen --scale --record --playback --help --version; do
    check "the manual page explains $option" grep -q -- "^ *-[a-zA-Z], $option" "$tmp/man.txt"
done

# The icons: PNGs of the sizes their folders name.
for size in $sizes; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/pelligran.png
    if [ -f "$icon" ] && file -b "$icon" | grep -q "^PNG image data, $size x $size, 8-bit/color RGBA"; then
        pass
    else
        fail "$icon is an RGBA PNG of $size x $size: $(file -b "$icon" 2>&1)"
    fi
done

# The documents, with the font acknowledgement.
for doc in README.md NOTICE copyright changelog.gz; do
    check "$doc is installed with the documentation" test -s "$prefix/share/doc/pelligran/$doc"
done
check "NOTICE acknowledges the Hershey fonts" grep -qi 'hershey' "$prefix/share/doc/pelligran/NOTICE"
check "the installed README links only to installed files" readme_links_resolve "$prefix/share/doc/pelligran"
check "the metainfo names the project's licence" grep -q '<project_license>MIT</project_license>' "$metainfo"

# The solver, its manual page and the classic problems it answers.
solver=$prefix/$bindir/pelligran-solve
check "pelligran-solve is installed beside the game" test -x "$solver"
for board in central cross plus fireplace pyramid arrow diamond; do
    check "the $board problem is installed and can end with one marble in the centre" \
        sh -c "'$solver' '$prefix/share/pelligran/boards/$board.board' | grep -qx 'One marble can be left in the centre (d4): yes'"
done
MANWIDTH=80 man --warnings -l "$prefix/share/man/man6/pelligran-solve.6.gz" >"$tmp/solve-man.txt" 2>"$tmp/solve-man.err"
if [ -s "$tmp/solve-man.err" ] || ! grep -qx "CLASSIC PROBLEMS" "$tmp/solve-man.txt"; then
    fail "the solver's manual page renders without warnings and lists the classic problems"
    sed 's/^/    /' "$tmp/solve-man.err"
else
    pass
fi
check "the solver's manual page has its parts" manual_page_renders "$prefix/share/man/man6/pelligran-solve.6.gz" \
    "$tmp/solve-man.txt" NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" "SEE ALSO"
for option in --help --version; do
    check "the solver's manual page explains $option" grep -q -- "^ *-[a-zA-Z], $option" "$tmp/solve-man.txt"
done
check "the census's table is installed as it is in the source" \
    cmp "$source/src/solver/winnable.table" "$prefix/share/pelligran/winnable.table"

# The replay tool plays a script without a window, and its manual page.
replay=$prefix/$bindir/pelligran-replay
check "pelligran-replay is installed beside the game" test -x "$replay"
check "the installed pelligran-replay gives its version" sh -c "'$replay' --version | grep -qx 'pelligran-replay [0-9.]*'"
# One key leaves the title; then the script has run out at the playfield (3).
printf 'Space\n' >"$tmp/title.keys"
"$replay" --final "$tmp/playfield.png" "$tmp/title.keys" >"$tmp/replay.out" 2>&1
status=$?
if [ "$status" -eq 3 ] && file -b "$tmp/playfield.png" | grep -q '^PNG image data, 640 x 480'; then
    pass
else
    fail "the installed pelligran-replay plays a script to a 640 x 480 picture and ends with status 3, not $status"
    sed 's/^/    /' "$tmp/replay.out"
fi
check "the replay tool's manual page renders without warnings and has its parts" \
    manual_page_renders "$prefix/share/man/man6/pelligran-replay.6.gz" "$tmp/replay-man.txt" \
    NAME SYNOPSIS DESCRIPTION OPTIONS "KEY SCRIPTS" "EXIT STATUS" FILES "SEE ALSO"
for option in --snapshots --at --final --tones; do
    check "the replay tool's manual page explains $option" grep -q -- "^ *$option " "$tmp/replay-man.txt"
done
for option in --help --version; do
    check "the replay tool's manual page explains $option" grep -q -- "^ *-[a-zA-Z], $option" "$tmp/replay-man.txt"
done

# The developers' pages the README links.
for page in ARCHITECTURE.md FIGURES.md HACKING.md; do
    check "docs/$page is installed beside the README" test -s "$prefix/share/doc/pelligran/docs/$page"
done


echo "$((checks - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
