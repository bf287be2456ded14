#!/usr/bin/env bash
# The test command: installs what is missing, builds the Debug tree with ASan+UBSan and runs every test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
bash "$here/install-deps.sh"
bash "$here/build.sh" test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$VELQUIN_ROOT/build/test"
bash "$here/xvfb-run.sh" ctest --output-on-failure -j "$VELQUIN_JOBS" "$@"

# Tests whose suite or name holds "Tsan" run again under ThreadSanitizer, one executable per library.
tsan_targets=()
for dir in "$VELQUIN_ROOT"/*/tests; do
  if grep -qE '^TEST(_F|_P)?\([^)]*Tsan' "$dir"/*.cpp 2>/dev/null; then
    tsan_targets+=("$(basename "$(dirname "$dir")")_tests")
  fi
done
if [ "${#tsan_targets[@]}" -gt 0 ]; then
  bash "$here/build.sh" tsan "${tsan_targets[@]}"
  for target in "${tsan_targets[@]}"; do
    "$VELQUIN_ROOT/build/tsan/${target%_tests}/$target" --gtest_filter='*Tsan*'
  done
fi
