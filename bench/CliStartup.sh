#!/bin/bash
# Times `haulnet-cli --version` against /bin/true, each started the same number of times in
# one run, and prints both averages and their ratio. The tool must start in milliseconds:
# the launcher runs it for every launch.
#
#   bench/CliStartup.sh [path/to/haulnet-cli] [runs]
set -euo pipefail

cli="${1:-build/HaulnetMacLauncher.app/Contents/Resources/CLI/haulnet-cli}"
runs="${2:-200}"
if [[ ! -x "$cli" ]]; then
    echo "haulnet-cli not found at $cli; build it first or pass its path" >&2
    exit 1
fi

# Total nanoseconds for $runs starts of the given command.
elapsed() {
    local start end
    start=$(date +%s%N)
    for ((i = 0; i < runs; i++)); do
        "$@" >/dev/null
    done
    end=$(date +%s%N)
    echo $((end - start))
}

"$cli" --version >/dev/null # warm the page cache
true_ns=$(elapsed /bin/true)
cli_ns=$(elapsed "$cli" --version)

awk -v t="$true_ns" -v c="$cli_ns" -v n="$runs" 'BEGIN {
    printf "runs:                  %d\n", n
    printf "/bin/true:             %.3f ms per start\n", t / n / 1e6
    printf "haulnet-cli --version: %.3f ms per start\n", c / n / 1e6
    printf "ratio:                 %.2f\n", c / t
}'
