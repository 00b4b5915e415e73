#!/usr/bin/env bash
# Builds Vesk on a fresh Debian 12 machine and runs every test (GUI tests offscreen), then the
# core's tests again under the sanitizers (clang), then a smoke run of the fuzzers (half a
# minute each).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
VESK_WERROR=ON scripts/build.sh
# A packager's build: Release with the system compiler and its default warnings; the core
# libraries and vesktool are enough to show that it builds.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESK_GUI=OFF -DVESK_TESTS=OFF \
    -DVESK_BENCH=OFF >/dev/null
cmake --build build-release --parallel "$(nproc)" --target vesktool
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 600
if [ "${VESK_SKIP_SANITIZE:-0}" != 1 ]; then
    scripts/sanitize.sh
fi
if [ -f fuzz/CMakeLists.txt ] && [ "${VESK_SKIP_FUZZ:-0}" != 1 ]; then
    scripts/fuzz.sh 30
fi
