#!/usr/bin/env bash
# Installs what building and testing Vesk needs on Debian 12, when it is missing.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-image-formats-plugins
    qt6-webengine-dev
    libjpeg62-turbo-dev
    xvfb xauth fonts-dejavu-core fonts-dejavu-extra
    clang libclang-rt-14-dev
    locales
    desktop-file-utils shared-mime-info xdg-utils libglib2.0-bin
    dpkg-dev file
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
