#!/usr/bin/env bash
# The Debian package that `cpack -G DEB` makes from the build folder: its control fields, its
# dependencies (found by dpkg-shlibdeps, each a package of this system), its files (exactly those of
# an installed copy, below /usr), binaries stripped of everything that names the build, no
# maintainer scripts, and nothing that lintian objects to.
# Usage: DebianPackageTest.sh BUILD_FOLDER SOURCE_FOLDER VERSION
set -euo pipefail
source "$(dirname "$0")/TestFrame.sh"
version=$3

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/out/orvane_${version}_${arch}.deb"
if [[ ! -f "$deb" ]]; then
    echo "FAIL: no $(basename "$deb"); cpack made: $(ls "$work/out")"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
    [[ "$(field "$1")" == "$2" ]] || fail "control field $1 is '$(field "$1")', not '$2'"
}
expect_field Package orvane
expect_field Version "$version"
expect_field Architecture "$arch"
expect_field Section graphics
[[ -n "$(field Maintainer)" ]] || fail "the package names no maintainer"
[[ "$(field Description | head -n 1)" == "viewer of the quadratic escape-time fractal" ]] ||
    fail "the description's first line is '$(field Description | head -n 1)'"
[[ "$(field Description | wc -l)" -gt 1 ]] || fail "the description has no long text"

# What the program links against and the font that draws the buttons' arrows, each a real package.
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ *(.*//; s/ *$//' | sort)
for needed in libc6 libstdc++6 libsdl2-2.0-0 libcairo2 libhwy1 fonts-dejavu-core libdecor-0-plugin-1-cairo; do
    grep -qx "$needed" <<<"$depends" || fail "the package does not depend on $needed (it depends on: $(field Depends))"
done
while IFS= read -r package; do
    [[ -z "$package" ]] && continue
    dpkg-query -W "$package" >/dev/null 2>&1 || fail "the dependency $package is no package of this system"
done <<<"$depends"

# Its files: those of an installed copy, below /usr.
expected=$(grep -v '^#' "$(dirname "$0")/InstalledFiles.txt" | sort)
found=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\./usr/||' | sort)
if [[ "$found" != "$expected" ]]; then
    fail "the package's files differ from an installed copy's (< expected, > packaged):"
    diff <(echo "$expected") <(echo "$found") || true
fi

dpkg-deb -x "$deb" "$work/root"
[[ "$(readlink "$work/root/usr/bin/orvane")" == "../lib/orvane/Orvane" ]] ||
    fail "usr/bin/orvane is not the link ../lib/orvane/Orvane"
[[ -x "$work/root/usr/lib/orvane/Orvane" ]] || fail "the program is not executable"
while IFS= read -r f; do
    [[ "$(head -c 4 "$f" | tr -d '\0')" == $'\x7fELF' ]] || continue
    if readelf -S "$f" | grep -q '\.debug_'; then fail "${f#"$work/root/"} keeps its debug information"; fi
    if grep -qaF -e "$build" -e "$source" "$f"; then fail "${f#"$work/root/"} names the build or source folder"; fi
done < <(find "$work/root" -type f)

# dpkg checks every file it unpacks against the package's sums.
dpkg-deb -e "$deb" "$work/control"
[[ "$(wc -l <"$work/control/md5sums")" -eq "$(find "$work/root" -type f | wc -l)" ]] ||
    fail "md5sums does not cover every file"
# Nothing needs doing when the package comes or goes: the libraries are opened by path, and the
# desktop's menus and icon caches are refreshed by their own triggers.
for script in preinst postinst prerm postrm; do
    [[ -e "$work/control/$script" ]] && fail "the package has a $script: $(cat "$work/control/$script")"
done

# Debian's own judge of a package, at its default level: any error or warning is a fault (the
# manual page is rendered by man there too, and its warnings count).
# Its tags come on standard output; standard error has its own notes, such as that it runs as root.
if ! lintian --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err" || [[ -s "$work/lintian.out" ]]; then
    fail "lintian finds faults in the package:"
    cat "$work/lintian.out" "$work/lintian.err"
fi

[[ $failures -eq 0 ]] && echo "$(basename "$deb"): control fields, dependencies and files as they should be; lintian finds nothing"
exit $((failures > 0))
