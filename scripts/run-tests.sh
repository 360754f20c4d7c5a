#!/usr/bin/env bash
# Runs the test suite of one build folder with CTest. Tests that need a real window get a private
# X server from xvfb-run inside CTest itself, so nothing here depends on the user's display.
set -euo pipefail
build=${1:?build folder}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --timeout 600
