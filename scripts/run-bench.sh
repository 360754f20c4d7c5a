#!/usr/bin/env bash
# Runs every benchmark of one build folder and prints its figures.
set -euo pipefail
build=${1:?build folder}
for bench in "$build"/bench_*; do
    [[ -x "$bench" ]] || continue
    echo "== $(basename "$bench")"
    "$bench"
done
