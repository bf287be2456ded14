#!/usr/bin/env bash
# The test command: installs what is missing, builds the Debug tree with ASan+UBSan and runs every test;
# then runs the tests named "*Tsan*" again in a ThreadSanitizer build, and the allocation tests in the
# Release tree (optimised code takes other roads on a loaded machine). Extra arguments go to every ctest run.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
source "$here/steps.sh"
step "packages" bash "$here/install-deps.sh"
step "build test" bash "$here/build.sh" test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:suppressions=$here/asan.supp}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tsan.supp}"

log="$(mktemp)"
failures="$(mktemp)"
trap 'rm -f "$log" "$failures"' EXIT
status=0

# Counts "N tests failed out of M" from ctest's closing line in $log.
count() { sed -n 's/.* \([0-9]\+\) tests\? failed out of \([0-9]\+\).*/\1 \2/p' "$log" | tail -1; }
# Keeps each failed test's status line and the end of its output from $log, so that they can be printed
# again last, where a CI log that shows only its tail still has them. A test that skips itself is no failure.
keep_failures() {
  awk '
    function flush() { if (n > 0) { print buf[1]; for (i = (n > 80 ? n - 78 : 2); i <= n; i++) print buf[i]; print "" } n = 0 }
    /Test +#[0-9]+: .*\*\*\*/ && !/\*\*\*Skipped/ { flush(); on = 1; n = 1; buf[1] = $0; next }
    on && (/^ *Start +[0-9]+: / || /^ *[0-9]+\/[0-9]+ Test +#/ || /tests passed, [0-9]+ tests? failed/) { flush(); on = 0 }
    on { buf[++n] = $0 }
    END { flush() }' "$log" >> "$failures"
}
passed=0; failed=0
# ctest runs at most $VELQUIN_JOBS tests that compute at once, and beside them a few host tests, which mostly
# wait for the plug-in's timers and windows (each test names what it holds: cmake/VelquinLibrary.cmake).
hosts=$((VELQUIN_JOBS * 2))
[ "$hosts" -le $((VELQUIN_JOBS + 4)) ] || hosts=$((VELQUIN_JOBS + 4))
[ "$hosts" -le 16 ] || hosts=16
resources="$(mktemp)"
trap 'rm -f "$log" "$failures" "$resources"' EXIT
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpus": [{"id": "0", "slots": %d}], "hosts": [{"id": "0", "slots": %d}]}]}\n' \
  "$VELQUIN_JOBS" "$hosts" > "$resources"
jobs=$((VELQUIN_JOBS + hosts))
# Runs ctest in the tree $1 under Xvfb (GUI tests and the editor's race tests need a display) and counts.
# A tree's first run starts the long tests first, from the costs of an earlier run kept in scripts/ctest-costs/.
run_ctest() {
  local kind="$1"; shift
  local costs="$VELQUIN_ROOT/build/$kind/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$costs" ] && [ -f "$here/ctest-costs/$kind.txt" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$here/ctest-costs/$kind.txt" "$costs"
  fi
  (cd "$VELQUIN_ROOT/build/$kind" && bash "$here/xvfb-run.sh" ctest --output-on-failure --resource-spec-file "$resources" "$@") 2>&1 |
    tee "$log" || status=1
  tally
}
tally() {
  keep_failures
  local c; c="$(count)"
  [ -n "$c" ] || return 0
  set -- $c
  failed=$((failed + $1)); passed=$((passed + $2 - $1))
}

# The dependency check between the parts (tools/graphcheck) and its own tests, whatever else is asked.
step "tests graphcheck" run_ctest test -L graphcheck
step "tests test" run_ctest test -j "$jobs" -LE graphcheck "$@"

# The test executables that hold the tests whose names match $1 (a test's label names its part, whose
# executable is <part>_tests), so that another tree builds only those.
targets_of() {
  (cd "$VELQUIN_ROOT/build/test" && ctest -N -R "$1" --show-only=json-v1) | python3 -c '
import json, sys
labels = {p["value"][0] for t in json.load(sys.stdin)["tests"] for p in t.get("properties", []) if p["name"] == "LABELS"}
for label in sorted(labels):
    print(label + "_tests")'
}

# Runs the tests matching $2 in the tree $1 after building their executables there.
run_in_tree() {
  local kind="$1" pattern="$2"; shift 2
  local targets
  mapfile -t targets < <(targets_of "$pattern")
  [ "${#targets[@]}" -gt 0 ] || return 0
  step "build $kind" bash "$here/build.sh" "$kind" "${targets[@]}"
  step "tests $kind" run_ctest "$kind" -j "$jobs" -R "$pattern" "$@"
}

# ThreadSanitizer: the *Tsan* tests.
run_in_tree tsan "$VELQUIN_TSAN_TESTS" "$@"
# Release: the tests that count the audio thread's allocations and locks.
run_in_tree release "$VELQUIN_RELEASE_TESTS" "$@"

if [ -s "$failures" ]; then
  echo "==== failed tests, with the end of their output ===="
  cat "$failures"
fi
steps_summary
echo "tests: $passed passed, $failed failed"
exit $status
