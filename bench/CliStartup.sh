#!/bin/bash
# Times `haulnet-cli --version` against /bin/true, each started the same number of times in
# one run, and prints both averages and their ratio. The tool must start in milliseconds:
# the launcher runs it for every launch.
#
#   bench/CliStartup.sh [path/to/haulnet-cli] [runs]
set -euo pipefail
export LC_ALL=C # EPOCHREALTIME must use "." as its decimal point

cli="${1:-build/HaulnetMacLauncher.app/Contents/Resources/CLI/haulnet-cli}"
runs="${2:-200}"
if [[ ! -x "$cli" ]]; then
    echo "haulnet-cli not found at $cli; build it first or pass its path" >&2
    exit 1
fi
if ! "$cli" --version >/dev/null; then # also warms the page cache
    echo "$cli --version failed; the timing would mean nothing" >&2
    exit 1
fi

# Microseconds since the epoch, without starting a process.
now() { echo "${EPOCHREALTIME/./}"; }

# The two commands take turns, so a change of the machine's load during the run weighs on
# both alike and the ratio stays fair.
true_us=0
cli_us=0
for ((i = 0; i < runs; i++)); do
    t0=$(now)
    /bin/true
    t1=$(now)
    "$cli" --version >/dev/null
    t2=$(now)
    true_us=$((true_us + t1 - t0))
    cli_us=$((cli_us + t2 - t1))
done

echo "needed libraries:      $(readelf -d "$cli" 2>/dev/null | grep -c NEEDED || true)"
awk -v t="$true_us" -v c="$cli_us" -v n="$runs" 'BEGIN {
    printf "runs:                  %d\n", n
    printf "/bin/true:             %.3f ms per start\n", t / n / 1e3
    printf "haulnet-cli --version: %.3f ms per start\n", c / n / 1e3
    printf "ratio:                 %.2f\n", c / t
}'
