#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the installed tree: its layout, the
# installed programs run (the sample action file unattended, with its exit code, output and
# run log, which names the project's version), the desktop entries validate. Then builds the
# Debian package and checks the tree it installs the same way, that it carries the same
# version, and that apt can install it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${DV_BUILD_DIR:-$here/build}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "test-install: $*" >&2
    exit 1
}

# Runs a program of the tree in a clean environment of its own: no display, no settings,
# no registration of a build tree's libraries. Leaves its exit code in $status.
run_clean() {
    local home="$work/home"
    rm -rf "$home"
    mkdir -p "$home/config" "$home/cache" "$home/run"
    chmod 700 "$home/run"
    status=0
    (cd "$here" && env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/run" "$@") \
        >"$work/stdout" 2>"$work/stderr" || status=$?
}

check_tree() {
    local prefix="$1" f library
    for f in bin/dvview bin/dvdiff bin/postvane share/dorvanel/Findfile.gif share/dorvanel/Filemove.gif \
        share/dorvanel/Hlp/HlpCnt.htm share/dorvanel/Hlp/HDI_Act_INI.htm share/doc/dorvanel/copyright \
        share/applications/dorvanel-dvview.desktop share/applications/dorvanel-dvdiff.desktop \
        share/icons/hicolor/scalable/apps/dorvanel-dvview.svg share/icons/hicolor/scalable/apps/dorvanel-dvdiff.svg; do
        [ -e "$prefix/$f" ] || fail "$prefix/$f is missing"
    done
    for library in libdvcore.so libtarvex.so; do
        [ -n "$(find "$prefix"/lib* -path "*/dorvanel/$library")" ] || fail "$library is not in a private library folder of $prefix"
    done

    # The sample action file unattended: exit code 0, nothing printed, DVCore and Tarvex
    # loaded from this tree, every action complete.
    run_clean LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" "$prefix/bin/dvview" samples/sample.ini
    [ "$status" -eq 0 ] || fail "installed dvview ran samples/sample.ini with exit code $status: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] || fail "installed dvview printed: $(cat "$work/stdout" "$work/stderr")"
    for library in libdvcore.so libtarvex.so; do
        grep -q "file=$prefix/.*/$library .*dynamically loaded" "$work"/ld.* || fail "$library was not loaded from $prefix"
    done
    rm -f "$work"/ld.*
    local log="$work/home/run/dorvanel/sample-run.log"
    grep -q "Action 4 Complete" "$log" && grep -q "Action INI Completed Successfully - ExitCode is 0" "$log" ||
        fail "unexpected run log: $(cat "$log")"
    grep -qx "Version:$version"$'\r' "$log" || fail "the run log does not name version $version: $(head -2 "$log")"
    for f in sample-left.snp sample-left.zip sample-list.txt sample-sync; do
        [ -e "$work/home/run/dorvanel/$f" ] || fail "the sample run made no $f"
    done

    run_clean "$prefix/bin/dvview" missing.ini
    [ "$status" -eq 2 ] || fail "installed dvview ran a missing action file with exit code $status"
    run_clean QT_QPA_PLATFORM=offscreen "$prefix/bin/dvdiff"
    [ "$status" -eq 2 ] || fail "installed dvdiff without arguments ended with exit code $status: $(cat "$work/stderr")"
    run_clean "$prefix/bin/postvane"
    [ "$status" -eq 1 ] && grep -q usage "$work/stderr" || fail "installed postvane without arguments: exit code $status"

    local entry
    for entry in "$prefix"/share/applications/dorvanel-*.desktop; do
        desktop-file-validate "$entry" || fail "$entry does not validate"
    done
}

cmake --install "$build" --prefix "$work/opt/dorvanel" >/dev/null
check_tree "$work/opt/dorvanel"

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack" 2>&1) || fail "cpack failed: $(cat "$work/cpack")"
deb="$(echo "$work"/package/dorvanel_*.deb)"
[ -f "$deb" ] || fail "cpack made no dorvanel_*.deb"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package has version $(dpkg-deb -f "$deb" Version), the programs $version"
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libqt6core6 libqt6widgets6 libzip4; do
    [[ "$depends" == *"$p"* ]] || fail "the package does not depend on $p: $depends"
done
dpkg-deb -x "$deb" "$work/root"
check_tree "$work/root/usr"
apt-get install -s -q --no-install-recommends "$deb" >"$work/apt" 2>&1 || fail "apt cannot install the package: $(cat "$work/apt")"
echo "test-install: installed tree and $(basename "$deb") checked"
