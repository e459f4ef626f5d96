#!/usr/bin/env bash
# Runs one fuzzer for a fixed time from its seeds and fails on any finding
# (a crash, a sanitizer report, a leak, an input slower than the limit, a
# block larger than the limit).
#   run_fuzzer.sh <fuzzer> <seconds> <largest block, MiB> <work folder> <seed folder>...
# The work folder is emptied first; what the run finds new goes to its
# corpus/, a failing input to findings/ (keep it as a fixture under
# tests/data/fuzz/<target>/ with a row in tests/fuzz/regress).
set -euo pipefail
fuzzer=$1
seconds=$2
malloc_limit=$3
work=$4
shift 4
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
seeds=()
for folder in "$@"; do
    [[ -d $folder ]] && seeds+=("$folder")
done
exec "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -malloc_limit_mb="$malloc_limit" \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "$work/corpus" "${seeds[@]}"
