#!/usr/bin/env bash
# Installs what Panelume needs to build, run and test on Debian 12. Run as root.
set -euo pipefail
packages=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-multimedia-dev libqt6svg6 qt6-translations-l10n
    libjpeg-dev libjpeg-turbo-progs libgumbo-dev libzip-dev qt6-image-formats-plugins
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils clang libclang-rt-14-dev
    fonts-liberation fonts-dejavu fonts-comic-neue
    desktop-file-utils appstream lintian x11-utils libglib2.0-dev
    poppler-utils qpdf libqpdf-dev
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
