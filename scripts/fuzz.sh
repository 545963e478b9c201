#!/usr/bin/env bash
# Runs one fuzz target of tests/fuzz for as long as asked, building it first (the fuzz preset,
# clang with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer):
#
#   scripts/fuzz.sh TARGET SECONDS     e.g. scripts/fuzz.sh json 600
#   scripts/fuzz.sh --list             the targets
#
# The run starts from the seed corpus tests/fuzz/corpus/TARGET/ and keeps what it finds in
# build/fuzz/work/TARGET/corpus/, so a later run goes on from there; the seed corpus is never
# written. A crash, leak or timeout stops the run with a non-zero status and leaves the input in
# build/fuzz/work/TARGET/artifacts/. To keep it as a regression case: minimise it with
#   build/fuzz/tests/fuzz/TARGET_fuzz -minimize_crash=1 -runs=100000 ARTIFACT
# fix the fault, and copy the minimised input into tests/fuzz/corpus/TARGET/ with a name that says
# what it found; CTest's fuzz.TARGET.replay runs every corpus input again.
# The last lines of the output give the executions per second and the coverage reached.
set -euo pipefail
cd "$(dirname "$0")/.."

list_targets() {
  for source in tests/fuzz/*_fuzz.cpp; do
    basename "$source" _fuzz.cpp
  done
}

if [[ "${1:-}" == "--list" ]]; then
  list_targets
  exit 0
fi
if (($# != 2)) || ! [[ "$2" =~ ^[1-9][0-9]*$ ]]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS   (targets: $(list_targets | tr '\n' ' '))" >&2
  exit 2
fi
target=$1
seconds=$2
if [[ ! -f "tests/fuzz/${target}_fuzz.cpp" ]]; then
  echo "fuzz: no target '$target' (targets: $(list_targets | tr '\n' ' '))" >&2
  exit 2
fi

# Several runs at once (as scripts/test.sh starts them) must not build in one tree together: they
# set JIX_FUZZ_PREBUILT=1 after building every target once.
if [[ "${JIX_FUZZ_PREBUILT:-}" != 1 ]]; then
  if [[ ! -f build/fuzz/CMakeCache.txt ]]; then
    cmake --preset fuzz >/dev/null
  fi
  cmake --build --preset fuzz --target "${target}_fuzz" >/dev/null
fi

work="build/fuzz/work/$target"
mkdir -p "$work/corpus" "$work/artifacts"
dictionary="tests/fuzz/${target}.dict"
[[ -f "$dictionary" ]] || dictionary="tests/fuzz/json.dict"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# One input may take at most 10 s and 2 GB: slower or larger is a fault of its own.
status=0
"build/fuzz/tests/fuzz/${target}_fuzz" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
  -dict="$dictionary" -artifact_prefix="$work/artifacts/" \
  "$work/corpus" "tests/fuzz/corpus/$target" >"$work/last.log" 2>&1 || status=$?

if ((status != 0)); then
  tail -n 60 "$work/last.log" >&2
  echo "fuzz: $target failed (status $status); input in $work/artifacts/, log in $work/last.log" >&2
  exit "$status"
fi
summary=$(grep -E "^#[0-9]+[[:space:]]+DONE" "$work/last.log" | tail -n 1 || true)
echo "fuzz: $target ${seconds}s: ${summary:-$(tail -n 1 "$work/last.log")}"
