#!/usr/bin/env bash
# Installs what is missing, builds Orvane and passes every test (see scripts/run-tests.sh). Needs
# nothing but bash on a fresh machine: the bootstrap brings make, the compiler and every library first.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
exec make test
