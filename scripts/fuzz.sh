#!/usr/bin/env bash
# Builds the libFuzzer targets (in the asan build, clang, build-asan) and runs
# each for the given number of seconds (default 300), as many at once as
# there are cores. Every target starts from its committed seeds in
# fuzz/corpus/<target>/; what it learns goes to a temporary folder, so the
# seeds stay as they are; fuzz/dict/<target>.dict, when there is one, gives
# it the words of its input. A crash, leak, time-out, memory blow-up or broken
# property fails the run; its input is kept in build-asan/findings/<target>/.
# An input that ran slowly (over $slow s) is run again alone: kept as a
# finding when it is slow again, dropped with a note when it is not (the
# machine stalled, as it does when another load takes it for a while).
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-300}"
shift || true

cmake --preset asan >/dev/null
cmake --build --preset fuzz

bin=build-asan/fuzz
if [ "$#" -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for seeds in fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi

run="$(mktemp -d "${TMPDIR:-/tmp}/hn-fuzz-run.XXXXXX")"
trap 'rm -rf "$run"' EXIT
findings="$PWD/build-asan/findings"
rm -rf "$findings"
mkdir -p "$findings"

export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"

fuzz_one() {
  local target="$1"
  local work="$run/$target"
  mkdir -p "$work/corpus" "$work/tmp" "$findings/$target"
  local dict=()
  if [ -f "fuzz/dict/$target.dict" ]; then
    dict=("-dict=fuzz/dict/$target.dict")
  fi
  # TMPDIR keeps the targets that need a file inside this run's folder.
  TMPDIR="$work/tmp" "$bin/hn_fuzz_$target" \
    -max_total_time="$seconds" -timeout="$unit_timeout" -rss_limit_mb="$rss_limit" \
    -report_slow_units="$slow" -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$findings/$target/" "${dict[@]}" \
    "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1
  echo $? >"$work/rc"
}
export -f fuzz_one
# The bounds of one input, for the run and for a slow input run again.
unit_timeout=30
rss_limit=2048
slow=10
export bin run findings seconds unit_timeout rss_limit slow

# Runs one slow input of a target again, by itself; true when it is slow again.
slow_again() {
  local target="$1" unit="$2"
  local started=$SECONDS
  "$bin/hn_fuzz_$target" -timeout="$unit_timeout" -rss_limit_mb="$rss_limit" "$unit" >/dev/null 2>&1 || return 0
  [ $((SECONDS - started)) -ge "$slow" ]
}

printf '%s\n' "${targets[@]}" | xargs -P "$(nproc)" -I{} bash -c 'fuzz_one {} || true'

for target in "${targets[@]}"; do
  for unit in "$findings/$target"/slow-unit-*; do
    [ -e "$unit" ] || continue
    if slow_again "$target" "$unit"; then
      echo "$target: $(basename "$unit") is slow or fails again when run alone" >&2
    else
      echo "$target: $(basename "$unit") ran in under $slow s alone; the machine had stalled, not kept" >&2
      rm -f "$unit"
    fi
  done
done

status=0
printf '%-22s %12s %8s %8s %8s  %s\n' target executions coverage features corpus findings
for target in "${targets[@]}"; do
  log="$run/$target/log"
  rc="$(cat "$run/$target/rc" 2>/dev/null || echo 1)"
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  last="$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)"
  coverage="$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")"
  features="$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")"
  corpus="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$last")"
  found="$(find "$findings/$target" -type f | wc -l)"
  printf '%-22s %12s %8s %8s %8s  %s\n' "$target" "${executions:-?}" "${coverage:-?}" \
    "${features:-?}" "${corpus:-?}" "$found"
  if [ "$rc" != 0 ] || [ "$found" != 0 ]; then
    status=1
    echo "---- $target (exit $rc): the end of its log" >&2
    tail -n 40 "$log" >&2
    cp "$log" "$findings/$target/log"
  fi
done
exit "$status"
