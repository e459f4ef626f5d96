#!/usr/bin/env bash
# Builds and runs every test twice: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer made with clang, which also
# runs each fuzzer (tests/fuzz) for a short while. Both builds treat
# warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --tests
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZOTA_WERROR=ON
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# A sanitizer build left by an older test command was made with g++; CMake
# would drop the options below when the compiler changes under it.
if [[ -f build-asan/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan
fi
cmake -S . -B build-asan -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DZOTA_SANITIZE=ON -DZOTA_BENCH=OFF -DZOTA_WERROR=ON
cmake --build build-asan -j "$jobs"
(cd build-asan && ctest --output-on-failure -j "$jobs" -LE fuzz)
# The fuzzers last, each for a fixed time, as many at once as there are
# cores: on two, the whole set takes a few minutes.
fuzz_start=$SECONDS
(cd build-asan && ctest --output-on-failure -j "$jobs" -L fuzz)
echo "Fuzzers: $((SECONDS - fuzz_start)) s"
