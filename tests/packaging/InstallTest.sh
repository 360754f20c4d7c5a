#!/usr/bin/env bash
# The installed copy: `cmake --install` of the build folder, once below a plain prefix and once below
# /usr staged through DESTDIR, lays out exactly the files a user needs (nothing of the tests or the
# benchmarks), bin/orvane links to the program, no installed file points back into the build, and
# the program started through the link from another folder computes its first picture.
# Usage: InstallTest.sh BUILD_FOLDER SOURCE_FOLDER [sanitized]   (needs an X server in DISPLAY for the
# last part). A sanitized build names its sources in the sanitizers' own reports, so the check that no
# file names the build or source folder is left to the plain builds, which are what users install.
set -euo pipefail
source "$(dirname "$0")/TestFrame.sh"
sanitized=${3:-}

expected=$(grep -v '^#' "$(dirname "$0")/InstalledFiles.txt" | sort)

# The width and height of a PNG file, from its header.
png_size() {
    local bytes
    bytes=$(od -An -tu1 -j16 -N8 "$1" | tr -s ' \n' ' ')
    read -r w1 w2 w3 w4 h1 h2 h3 h4 <<<"$bytes"
    echo "$(((w1 << 24) | (w2 << 16) | (w3 << 8) | w4))x$(((h1 << 24) | (h2 << 16) | (h3 << 8) | h4))"
}

# Checks the tree below Root, installed with the prefix Root.
check_tree() {
    local root=$1 what=$2
    local found
    found=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
    if [[ "$found" != "$expected" ]]; then
        fail "$what: the installed files differ from the expected ones (< expected, > installed):"
        diff <(echo "$expected") <(echo "$found") || true
    fi
    local link="$root/bin/orvane"
    if [[ ! -L "$link" || "$(readlink "$link")" != "../lib/orvane/Orvane" ]]; then
        fail "$what: bin/orvane is not the link ../lib/orvane/Orvane"
    elif [[ "$(readlink -f "$link")" != "$(readlink -f "$root/lib/orvane/Orvane")" ]]; then
        fail "$what: bin/orvane does not reach the program"
    fi
    local size icon
    for size in 48x48 128x128 256x256; do
        icon="$root/share/icons/hicolor/$size/apps/org.orvane.Orvane.png"
        [[ -f "$icon" && "$(png_size "$icon")" == "$size" ]] ||
            fail "$what: the $size icon is not a PNG of that size"
    done
    # The metainfo, the desktop entry it launches and the icon, as a software centre reads them.
    appstreamcli validate-tree --no-net "$root" >"$work/validate-tree" 2>&1 ||
        fail "$what: appstreamcli validate-tree finds faults: $(cat "$work/validate-tree")"
    local f
    while IFS= read -r f; do
        [[ "$(head -c 4 "$f" | tr -d '\0')" == $'\x7fELF' ]] || continue
        if readelf -d "$f" | grep -qE 'RPATH|RUNPATH'; then
            fail "$what: ${f#"$root"/} carries a library search path: $(readelf -d "$f" | grep -E 'RPATH|RUNPATH')"
        fi
        # Debug information names the sources it was built from; nothing else may.
        [[ -n "$sanitized" ]] && continue
        objcopy --strip-debug "$f" "$work/stripped"
        if grep -qaF -e "$build" -e "$source" "$work/stripped"; then
            fail "$what: ${f#"$root"/} names the build or source folder outside its debug information"
        fi
    done < <(find "$root" -type f)
}

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check_tree "$work/prefix" "--prefix"

DESTDIR="$work/stage" cmake --install "$build" --prefix /usr >/dev/null
check_tree "$work/stage/usr" "DESTDIR with --prefix /usr"

# Started through the link from a folder that holds nothing of Orvane, the program loads the kit, the
# images and the worker library from its installed folder: the caption of a finished picture appears.
if [[ -n "${DISPLAY:-}" ]]; then
    mkdir "$work/elsewhere"
    (cd "$work/elsewhere" && exec "$work/stage/usr/bin/orvane") 2>"$work/stderr" &
    program=$!
    shown=no ended=""
    for _ in $(seq 300); do
        if xdotool search --onlyvisible --pid "$program" --name '^WorkerThreads: ' >/dev/null 2>&1; then
            shown=yes
            break
        fi
        if ! kill -0 "$program" 2>/dev/null; then
            wait "$program" && ended=" (it ended with status 0)" || ended=" (it ended with status $?)"
            break
        fi
        sleep 0.2
    done
    if [[ $shown == yes ]]; then
        for loaded in Vellox5Bin/Ignis.so Vellox5Bin/Vellox5.so OrvaneThread.so; do
            grep -qF "$work/stage/usr/lib/orvane/$loaded" "/proc/$program/maps" ||
                fail "the program started as bin/orvane did not load the installed $loaded"
        done
    else
        fail "the program started as bin/orvane showed no finished picture within 60 s$ended: $(cat "$work/stderr")"
    fi
    kill "$program" 2>/dev/null || true
    wait "$program" 2>/dev/null || true
else
    fail "no DISPLAY: the installed program could not be started"
fi

[[ $failures -eq 0 ]] && echo "the installed copy is complete and runs through bin/orvane"
exit $((failures > 0))
