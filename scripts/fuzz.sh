#!/usr/bin/env bash
# Builds a fuzzer (clang, ASan + UBSan; TARGET fuzz_structures by default, or fuzz_resources)
# and runs it for SECONDS (default 60): scripts/fuzz.sh [SECONDS [TARGET]].
# Exits non-zero on a crash, leak, sanitizer report or a hang (an input over 10 seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
target="${2:-fuzz_structures}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_FUZZ=ON -DVESK_GUI=OFF -DVESK_TESTS=OFF -DVESK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "$target" --parallel 2
mkdir -p fuzz/corpus fuzz/artifacts
# Seeds: the real game files, copied at run time and never committed.
if [ -d ../shared/samples ]; then
    for f in ../shared/samples/*; do
        case "$f" in *.md) continue ;; esac
        cp -n "$f" fuzz/corpus/ 2>/dev/null || true
    done
fi
exec build-fuzz/fuzz/"$target" fuzz/corpus \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix=fuzz/artifacts/ -print_final_stats=1
