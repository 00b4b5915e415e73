#!/usr/bin/env bash
# Builds Vesk on a fresh Debian 12 machine and runs every test (GUI tests offscreen), then the
# core's tests again under the sanitizers (clang), then a smoke run of the fuzzers (half a
# minute each).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [ "${VESK_SKIP_SANITIZE:-0}" != 1 ]; then
    scripts/sanitize.sh
fi
if [ -f fuzz/CMakeLists.txt ] && [ "${VESK_SKIP_FUZZ:-0}" != 1 ]; then
    scripts/fuzz.sh 30
fi
