#!/usr/bin/env bash
# Configures and builds everything into build/ (the program folder is build/Vesk/).
# VESK_WERROR=ON in the environment makes any warning of the core fail the build, as
# scripts/test.sh asks; a user's build leaves it off.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVESK_WERROR="${VESK_WERROR:-OFF}" >/dev/null
cmake --build build --parallel "$(nproc)"
