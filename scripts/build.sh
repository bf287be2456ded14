#!/usr/bin/env bash
# Configures and builds the test tree (Debug, ASan+UBSan) in build/test, or the tree named by $1.
#   scripts/build.sh                 -> build/test   (Debug, ASan+UBSan, clang, with the fuzz targets)
#   scripts/build.sh release         -> build/release (Release)
#   scripts/build.sh tsan            -> build/tsan   (Debug, ThreadSanitizer, clang)
# The sanitized trees run third-party code at -O1 (cmake/Toolchain.cmake, cmake/VelquinLibrary.cmake).
# Extra arguments after the kind are passed to ninja (targets).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
kind="${1:-test}"; shift || true
case "$kind" in
  # clang, so that the libraries serve the GoogleTest programs and the libFuzzer targets alike; the Release
  # tree keeps gcc, so both compilers build the code.
  # Benchmarks are measured in the Release tree only.
  test)    opts=(-DCMAKE_BUILD_TYPE=Debug -DVELQUIN_SANITIZE=ON -DVELQUIN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang
                 -DCMAKE_CXX_COMPILER=clang++) ;;
  release) opts=(-DCMAKE_BUILD_TYPE=Release "-DVELQUIN_TEST_FILES_MATCHING=$VELQUIN_RELEASE_TESTS") ;;
  tsan)    opts=(-DCMAKE_BUILD_TYPE=Debug -DVELQUIN_TSAN=ON -DVELQUIN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang
                 -DCMAKE_CXX_COMPILER=clang++ "-DVELQUIN_TEST_FILES_MATCHING=$VELQUIN_TSAN_TESTS") ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
dir="$VELQUIN_ROOT/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$VELQUIN_ROOT" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
fi
ninja -C "$dir" -j "$VELQUIN_JOBS" "$@"
