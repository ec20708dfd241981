#!/usr/bin/env bash
# Runs every benchmark program the build made (build/bench/*), one after the
# other. Pass another build folder as the first argument; further arguments go
# to each program (e.g. --benchmark_filter=Lookup).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
[[ $# -gt 0 ]] && shift
if [[ ! -d "$build/bench" ]]; then
    echo "No benchmarks in $build/bench; build first (cmake --preset dev && cmake --build --preset dev)." >&2
    exit 1
fi

status=0
for program in "$build"/bench/*; do
    [[ -f "$program" && -x "$program" ]] || continue
    echo "== $(basename "$program")"
    "$program" "$@" || status=1
done
exit "$status"
