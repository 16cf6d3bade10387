#!/usr/bin/env bash
# A real fuzzing round: every target for SECONDS seconds with its dictionary and input size, in a
# scratch corpus seeded from fuzz/corpus, two at a time. Prints each target's executions and
# rate, and any finding (the crashing input is left in the scratch folder).
#   fuzz/run_fuzzers.sh SECONDS [BUILD_DIR]      (make fuzz-build first)
set -uo pipefail
seconds=${1:?seconds}
build=$(cd "${2:-build-fuzz}" && pwd) || exit 2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d /tmp/gridvane-fuzz-round-XXXXXX)
# target  dictionary  longest input in bytes
targets=(
    "sheet_number sheet_number 4096"
    "angle_text angle_text 4096"
    "profile profile 4096"
    "text_decoder text_file 4096"
    "batch_lines text_file 4096"
    "region_bounds sheet_number 4096"
    "cli_args cli_args 8192"
    "gis_input gis_input 65536"
    "geometry geometry 65536"
    "capi sheet_number 4096"
)
run() { # name dict max_len
    local name=$1 dict=$2 len=$3
    mkdir -p "$scratch/$name"
    (cd "$scratch/$name" && "$build/fuzz/fuzz_$name" -max_total_time="$seconds" \
        -dict="$here/dict/$dict.dict" -max_len="$len" -print_final_stats=1 \
        "$scratch/$name" "$here/corpus/$name" > "$scratch/$name.log" 2>&1)
    local status=$?
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
    echo "$name: ${runs:-?} executions in ${seconds} s ($(( ${runs:-0} / seconds )) a second)," \
        "$( ((status == 0)) && echo "no finding" || echo "FINDING, see $scratch/$name.log")"
    return $status
}
failed=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
    run ${targets[i]} &
    first=$!
    if ((i + 1 < ${#targets[@]})); then run ${targets[i + 1]} || failed=1; fi
    wait $first || failed=1
done
((failed == 0)) && rm -rf "$scratch"
exit $failed
