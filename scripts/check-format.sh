#!/usr/bin/env bash
# Fails when a C++ file of the project differs from .clang-format. The version is pinned to Debian 12's,
# because another clang-format version lays out some constructs differently.
# `make format` applies the same formatter.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run --Werror
