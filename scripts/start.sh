#!/usr/bin/env bash
# Builds Vesk on a fresh Debian 12 machine and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
if [ -x build/Vesk/Vesk ]; then
    exec build/Vesk/Vesk "$@"
fi
# Until the main window exists: show what the core makes of a sample file.
sample=${1:-../shared/samples/rollnw_testsorcpc1.bic}
exec build/Vesk/vesktool info "$sample"
