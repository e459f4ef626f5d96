#!/usr/bin/env bash
# Builds the programs and the demo home writer (not the tests and the
# benchmarks), places the programs in the home folder's bin/, writes the demo
# home folder when there is none, and starts the film editor on it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
targets=(snipwright make_demo_home)
[[ -f manager/main.cpp ]] && targets+=(corvanta)
cmake --build build -j "$(nproc)" --target "${targets[@]}"

home="${ZOTA_HOME:-$HOME/zota}"
mkdir -p "$home/bin"
for program in snipwright corvanta; do
    [[ -x build/editor/$program ]] && cp build/editor/$program "$home/bin/"
    [[ -x build/manager/$program ]] && cp build/manager/$program "$home/bin/"
done
if [[ ! -d "$home/Projects" && -x build/tests/make_demo_home ]]; then
    build/tests/make_demo_home "$home"
fi
if [[ -x "$home/bin/snipwright" ]]; then
    exec "$home/bin/snipwright" "$home/Projects/Demo_Group/Demo_Project/Demo.zpj"
fi
echo "Built the engine and platform libraries and the tests in build/; no program exists yet."
