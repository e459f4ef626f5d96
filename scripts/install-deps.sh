#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need, when missing.
set -euo pipefail
packages=(qt6-base-dev libsdl2-dev libfluidsynth-dev timgm6mb-soundfont libcurl4-openssl-dev
    zlib1g-dev libjpeg-dev libpng-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev cmake ninja-build g++ lld pkg-config libmpv-dev
    # Only the display benchmark draws with Cairo, as a reference; the
    # programs and the tests never link it.
    libcairo2-dev)
if [[ "${1:-}" == "--tests" ]]; then
    # clang, its sanitizer and libFuzzer runtimes and the symbolizer that
    # names the lines in their reports, for the sanitizer build.
    packages+=(ffmpeg sox alsa-utils midicsv abcmidi xvfb xauth clang libclang-rt-14-dev llvm)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
