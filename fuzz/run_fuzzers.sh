#!/usr/bin/env bash
# A real fuzzing round, two targets at a time, each in a scratch corpus seeded from fuzz/corpus
# with its dictionary and input size. Prints each target's executions, rate and coverage, and
# any finding (the crashing input is left in the scratch folder).
#
#   fuzz/run_fuzzers.sh [BUILD_DIR]            a round by budget: every target that can runs to
#                                              10,000,000 executions; the slow ones (profile,
#                                              gis_input) then run as long as the slowest of
#                                              those took, and the round is written to
#                                              fuzz/report.txt
#   fuzz/run_fuzzers.sh SECONDS [BUILD_DIR]    every target for SECONDS seconds
#
# (make fuzz-build first)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
seconds=
if [[ ${1:-} =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
build=$(cd "${1:-build-fuzz}" && pwd) || exit 2
scratch=$(mktemp -d /tmp/gridvane-fuzz-round-XXXXXX)
executions=10000000
# target  dictionary  longest input in bytes
targets=(
    "sheet_number sheet_number 4096"
    "angle_text angle_text 4096"
    "text_decoder text_file 4096"
    "batch_lines text_file 4096"
    "region_bounds sheet_number 4096"
    "cli_args cli_args 8192"
    "geometry geometry 65536"
    "capi sheet_number 4096"
)
# Each execution of these reads a whole file (a settings file, a GIS layer through GDAL): they
# reach a few thousand a second, so they are given the others' time rather than their count.
slow_targets=(
    "profile profile 4096"
    "gis_input gis_input 65536"
)

run() { # name dict max_len limit: -runs=N or -max_total_time=S
    local name=$1 dict=$2 len=$3 limit=$4
    mkdir -p "$scratch/$name"
    local start end
    start=$(date +%s)
    (cd "$scratch/$name" && "$build/fuzz/fuzz_$name" "$limit" \
        -dict="$here/dict/$dict.dict" -max_len="$len" -print_final_stats=1 \
        "$scratch/$name" "$here/corpus/$name" > "$scratch/$name.log" 2>&1)
    local status=$?
    end=$(date +%s)
    local runs coverage features
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/$name.log")
    coverage=$(grep -o 'cov: [0-9]*' "$scratch/$name.log" | tail -1 | cut -d' ' -f2)
    features=$(grep -o 'ft: [0-9]*' "$scratch/$name.log" | tail -1 | cut -d' ' -f2)
    local took=$((end - start > 0 ? end - start : 1))
    printf '%-14s %12s %8s %10s %8s %8s  %s\n' "$name" "${runs:-?}" "$took" \
        "$(( ${runs:-0} / took ))" "${coverage:-?}" "${features:-?}" \
        "$( ((status == 0)) && echo "no finding" || echo "FINDING, see $scratch/$name.log")" \
        >> "$scratch/rows"
    echo "$took" > "$scratch/$name.seconds"
    return $status
}

round() { # limit-maker target...: runs the targets two at a time
    local make_limit=$1
    shift
    local list=("$@") failed=0
    for ((i = 0; i < ${#list[@]}; i += 2)); do
        run ${list[i]} "$($make_limit)" &
        local first=$!
        if ((i + 1 < ${#list[@]})); then run ${list[i + 1]} "$($make_limit)" || failed=1; fi
        wait $first || failed=1
    done
    return $failed
}

: > "$scratch/rows"
failed=0
mode=budget
if [[ -n $seconds ]]; then
    mode=seconds
    by_time() { echo "-max_total_time=$seconds"; }
    round by_time "${targets[@]}" "${slow_targets[@]}" || failed=1
else
    by_count() { echo "-runs=$executions"; }
    round by_count "${targets[@]}" || failed=1
    seconds=$(cat "$scratch"/*.seconds | sort -n | tail -1)
    by_time() { echo "-max_total_time=$seconds"; }
    round by_time "${slow_targets[@]}" || failed=1
fi
{
    printf '%-14s %12s %8s %10s %8s %8s  %s\n' target executions seconds per_second edges \
        features result
    cat "$scratch/rows"
} > "$scratch/table"
cat "$scratch/table"
if [[ $mode == budget && $failed -eq 0 ]]; then
    {
        echo "A round of fuzz/run_fuzzers.sh, $(date -u +%Y-%m-%d), $(nproc) cores, two targets"
        echo "at a time: the fast targets to $executions executions, the slow ones (profile,"
        echo "gis_input) for as long as the slowest of those took, $seconds s. edges and features"
        echo "are libFuzzer's cov and ft at the end of the run."
        echo
        cat "$scratch/table"
    } > "$here/report.txt"
fi
((failed == 0)) && rm -rf "$scratch"
exit $failed
