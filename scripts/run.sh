#!/usr/bin/env bash
# Builds the two programs, places them in the home folder's bin/, writes the
# demo home folder when there is none, and starts Corvanta, the manager, on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target corvanta snipwright make_demo_home

home="${ZOTA_HOME:-$HOME/zota}"
mkdir -p "$home/bin"
cp build/manager/corvanta build/editor/snipwright "$home/bin/"
if [[ ! -d "$home/Projects" ]]; then
    build/tests/make_demo_home "$home"
fi
exec "$home/bin/corvanta"
