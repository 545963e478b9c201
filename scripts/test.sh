#!/usr/bin/env bash
# Sets up the machine, builds and runs every test: the core under AddressSanitizer and
# UndefinedBehaviorSanitizer without a display, then the GUI and real-engine tests from an
# uninstrumented build under Xvfb (WebKit's web process cannot load an instrumented extension).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

werror=OFF
if [[ "${CI:-}" == "true" ]]; then
  werror=ON
fi

# Every processor this process may run on (nproc follows taskset), for the build and the tests.
jobs=$(nproc)

# CI also keeps the layout of every C++ file to .clang-format.
if [[ "${CI:-}" == "true" ]]; then
  find src tests bench \( -name '*.cpp' -o -name '*.hpp' \) -print0 |
    xargs -0 -P "$jobs" -n 64 clang-format --dry-run -Werror
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:check_initialization_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

cmake --preset test-core -DJIX_WERROR="$werror"
cmake --build --preset test-core -j "$jobs"
ctest --preset test-core -j "$jobs"

# The decoders of untrusted input under libFuzzer (clang): every seed corpus replayed as a
# regression test, then each target fuzzed for a short while (JIX_FUZZ_SECONDS, 30 s by default),
# as many at a time as there are processors, so the step stays within a few minutes.
cmake --preset fuzz -DJIX_WERROR="$werror"
cmake --build --preset fuzz -j "$jobs"
ctest --preset fuzz -j "$jobs"
bash scripts/fuzz.sh --list |
  JIX_FUZZ_PREBUILT=1 xargs -P "$jobs" -I{} bash scripts/fuzz.sh {} "${JIX_FUZZ_SECONDS:-30}"

cmake --preset test-ui -DJIX_WERROR="$werror"
cmake --build --preset test-ui -j "$jobs"
# CI also parses every source of src/ on its own, as the development preset compiles it: the
# batches of the unity builds above hide a file that leans on a neighbour's includes.
if [[ "${CI:-}" == "true" ]]; then
  cmake --build --preset test-ui --target jix_sources_alone -j "$jobs"
fi
if ctest --preset test-ui -N | grep -q 'Total Tests: [1-9]'; then
  # Each test program has per-user folders of its own (jix_private_network); the session bus's
  # helpers (the accessibility bus, the settings service) get a runtime folder of this run, where
  # they would otherwise use the runner's, or its cache folder when there is none.
  runtime=$(mktemp -d)
  XDG_RUNTIME_DIR="$runtime" xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session -- \
    ctest --preset test-ui -j "$jobs" || { rm -rf "$runtime"; exit 1; }
  rm -rf "$runtime"
fi

# The benchmarks are built above; run one short pass so a broken benchmark fails here too.
for bench in build/test-ui/bench/*_bench; do
  [[ -x "$bench" ]] || continue
  "$bench" --benchmark_min_time=0.01 >/dev/null
done
echo "test: all passed"
