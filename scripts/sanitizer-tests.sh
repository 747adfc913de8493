#!/usr/bin/env bash
# Builds the tree with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs each test program once as one process, in a shuffled order, with the
# sanitizer preset's environment. A process start costs several times more
# under the sanitizer, and the normal build (scripts/test.sh) has already
# run each test alone. On a two-core machine the build alone takes about
# half an hour, which is why CI runs only scripts/test.sh.
#   bash scripts/sanitizer-tests.sh [seed]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$(nproc)"
bash scripts/loopback-only.sh bash scripts/shuffled-tests.sh build/asan "$@"
