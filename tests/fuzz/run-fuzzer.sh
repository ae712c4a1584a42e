#!/usr/bin/env bash
# A bounded libFuzzer run of one fuzz target from its seed corpus and kept crash inputs.
# Usage: run-fuzzer.sh FUZZER SEEDS REGRESSIONS WORK [SECONDS]
# The seconds default to VELOR_FUZZ_SECONDS, else 30. New inputs the run finds go to WORK/corpus;
# a crash input lands in WORK as crash-*: copy it into REGRESSIONS once the fault is fixed.
set -euo pipefail
fuzzer="$1" seeds="$2" regressions="$3" work="$4"
seconds="${5:-${VELOR_FUZZ_SECONDS:-30}}"

mkdir -p "$work/corpus"
exec "$fuzzer" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" "$seeds" "$regressions"
