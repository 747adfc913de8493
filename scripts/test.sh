#!/usr/bin/env bash
# Installs what the project needs, checks the guides against the tree, builds
# it and runs the whole test suite twice: each test in its own process, then
# each test program once as one process in a shuffled order. CI runs this;
# the sanitizer build's run is scripts/sanitizer-tests.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The guides name only files, levels and functions the tree has.
bash scripts/check-doc-paths.sh
jobs=$(nproc)
echo "== default build"
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs"
echo "== default tests"
# Tests may reach loopback only: each run is in a namespace without any
# other network interface.
bash scripts/loopback-only.sh ctest --preset default -j "$jobs"
bash scripts/loopback-only.sh bash scripts/shuffled-tests.sh build/default
