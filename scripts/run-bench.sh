#!/usr/bin/env bash
# Runs every benchmark of one build folder and prints its figures; fails when one of them fails or
# runs past its time limit (BENCH_TIMEOUT seconds, 300 unless set), after running all the others.
set -euo pipefail
build=${1:?build folder}
limit=${BENCH_TIMEOUT:-300}
# Without a display the benchmarks run headless: the benchmarks of the view and the loop's wake-up
# need a video driver, and SDL's dummy one opens no window.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy}
fi
failed=()
for bench in "$build"/bench_*; do
    [[ -x "$bench" ]] || continue
    name=$(basename "$bench")
    echo "== $name"
    start=$SECONDS
    if ! timeout "$limit" "$bench"; then
        failed+=("$name")
    fi
    echo "== $name: $((SECONDS - start)) s"
done
if [[ ${#failed[@]} -ne 0 ]]; then
    echo "run-bench: failed or timed out: ${failed[*]}" >&2
    exit 1
fi
