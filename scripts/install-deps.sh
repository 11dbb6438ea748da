#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the benchmarks need.
# Quick no-op when all of them are present, so every script can call it first.
set -euo pipefail

PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-translations-l10n libicu-dev libcurl4-openssl-dev
    libgtest-dev libgmock-dev
    fonts-dejavu-core xvfb xauth xdotool imagemagick poppler-utils openbox x11-utils
    python3-xlrd python3-pyftpdlib python3-dbfread python3-dbf
    p7zip-full xorriso genisoimage libsodium-dev
    desktop-file-utils
    clang libclang-rt-14-dev clang-format
    libshp-dev libxbase64-dev
    dpkg-dev lintian
)

missing=()
for pkg in "${PACKAGES[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [[ "$status" == "installed" ]] || missing+=("$pkg")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "== installing: ${missing[*]}"
SUDO=()
if ((EUID != 0)); then
    SUDO=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
