#!/usr/bin/env bash
# Builds the fuzzers (clang, ASan + UBSan) and runs each for SECONDS (default 60): the structure
# loader, the template expander, the install's readers (talk table, resource index, 2DA) and
# the package and BIF readers.
# scripts/fuzz.sh [SECONDS [TARGET]] runs only TARGET. Exits non-zero on a crash, leak,
# sanitizer report or a hang (an input over 10 seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
only="${2:-}"
targets=(fuzz_structures fuzz_templates fuzz_resources fuzz_packages)
[ -n "$only" ] && targets=("$only")
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_FUZZ=ON -DVESK_GUI=OFF -DVESK_TESTS=OFF -DVESK_BENCH=OFF >/dev/null
cmake --build build-fuzz --target "${targets[@]}" --parallel 2
mkdir -p fuzz/corpus fuzz/corpus-templates fuzz/artifacts
# Seeds: the real game files, copied at run time and never committed.
if [ -d ../shared/samples ]; then
    for f in ../shared/samples/*; do
        case "$f" in *.md) continue ;; esac
        cp -n "$f" fuzz/corpus/ 2>/dev/null || true
    done
fi
# The expander starts from the task pages that ship (a name line first).
for f in data/Tasks/*.html; do
    [ -f "$f" ] || continue
    { echo "%{FirstName}%"; cat "$f"; } >"fuzz/corpus-templates/$(basename "$f")"
done
run() {
    "build-fuzz/fuzz/$1" "$2" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix=fuzz/artifacts/ -print_final_stats=1
}
for t in "${targets[@]}"; do
    case "$t" in
        fuzz_templates) run "$t" fuzz/corpus-templates ;;
        *) run "$t" fuzz/corpus ;;
    esac
done
