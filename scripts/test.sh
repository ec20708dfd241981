#!/usr/bin/env bash
# Builds everything and runs every test with ctest: README's second command.
# Then builds and runs the whole suite again with clang under AddressSanitizer
# and UndefinedBehaviorSanitizer (the asan preset, in build-asan), so a memory
# error or undefined behaviour anywhere a test reaches fails the run; the same
# build holds the libFuzzer targets, which then run for a short while each.
# Every compile goes through the project's compiler cache, so a second run,
# even from a fresh clone in another folder, compiles only what changed. Each
# phase prints its wall-clock and CPU time when it ends.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
# The real-Wine tests skip on a machine without Wine or the MinGW cross compiler; here they must run.
for tool in /usr/lib/wine/wine64 /usr/lib/wine/wineserver64 \
    "$(command -v x86_64-w64-mingw32-gcc)" "$(command -v x86_64-w64-mingw32-windres)"; do
  if [ ! -x "$tool" ]; then
    echo "The real-Wine tests need Debian's wine64 and mingw-w64; missing: ${tool:-a MinGW tool}" >&2
    exit 1
  fi
done

phase() {
  local name="$1"
  shift
  echo "==== $name"
  TIMEFORMAT="==== $name: %R s wall, %U s user, %S s system"
  time "$@"
}
build() {
  cmake --preset "$1"
  cmake --build --preset "$1"
}
# Two tests more than there are cores, as ninja runs its jobs: many tests spend much of their
# time waiting on the programs they start.
jobs=$(($(nproc) + 2))
start=$SECONDS
phase "ci build" build ci
phase "ci tests" ctest --preset ci -j "$jobs"
phase "asan build" build asan
phase "asan tests" ctest --preset asan -j "$jobs"
# Every parser of outside input under libFuzzer for a short while; a crash,
# leak or broken property fails the run.
phase "fuzzing" scripts/fuzz.sh 15
echo "==== whole run: $((SECONDS - start)) s"
