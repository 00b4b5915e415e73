#!/usr/bin/env bash
# The core and its tests built with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (preset "asan", folder build-asan), then every test of the core's labels run there: any
# report fails the test that made it. Also the one build of the core with clang, so that the
# stricter warnings hold for both compilers.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset asan >/dev/null
cmake --build --preset asan --parallel "$(nproc)"
ctest --preset asan --parallel "$(nproc)"
