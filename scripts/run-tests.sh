#!/usr/bin/env bash
# Builds and runs the test suite in three builds, each with its CMake preset:
#   ci    the whole suite on the release build, warnings as errors;
#   asan  the whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   tsan  the tests labelled "threads" and the end-to-end run ("e2e") under ThreadSanitizer.
# Every sanitizer report ends its test with a failure (the test presets set the options and the
# suppression files of tests/sanitizers/). Tests that need a real window get a private X server
# from xvfb-run inside CTest itself, so nothing here depends on the user's display.
# Before the builds, every C++ file is checked against .clang-format (scripts/check-format.sh).
# Usage: run-tests.sh [preset...]   (default: ci asan tsan; the first failing preset ends the run)
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
presets=("$@")
[[ ${#presets[@]} -eq 0 ]] && presets=(ci asan tsan)
echo "== format"
scripts/check-format.sh
for preset in "${presets[@]}"; do
    echo "== $preset: build"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    echo "== $preset: tests"
    ctest --preset "$preset" -j "$jobs"
done
