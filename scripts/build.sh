#!/usr/bin/env bash
# Configures and builds the test tree (Debug, ASan+UBSan) in build/test, or the tree named by $1.
#   scripts/build.sh                 -> build/test   (Debug, ASan+UBSan)
#   scripts/build.sh release         -> build/release (Release)
#   scripts/build.sh tsan            -> build/tsan   (Debug, ThreadSanitizer)
# Extra arguments after the kind are passed to ninja (targets).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/env.sh"
kind="${1:-test}"; shift || true
case "$kind" in
  test)    opts=(-DCMAKE_BUILD_TYPE=Debug -DVELQUIN_SANITIZE=ON) ;;
  release) opts=(-DCMAKE_BUILD_TYPE=Release) ;;
  tsan)    opts=(-DCMAKE_BUILD_TYPE=Debug -DVELQUIN_TSAN=ON -DVELQUIN_BUILD_BENCH=OFF) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac
dir="$VELQUIN_ROOT/build/$kind"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$VELQUIN_ROOT" -B "$dir" -G Ninja "${opts[@]}" >/dev/null
fi
ninja -C "$dir" -j "$VELQUIN_JOBS" "$@"
