#!/usr/bin/env bash
# Times the README's two commands as a new machine meets them: each from a fresh clone of this checkout's
# HEAD, with an empty compiler cache, on the given cores. Prints each step's wall and CPU time and the tests'
# closing line. The plug-in that scripts/run.sh installs goes into a scratch folder, not the user's.
#   scripts/time-cold.sh [--cores 0,1] [--only test|run] [--keep]
# Takes long: about an hour for the test command on 2 cores. Nothing here is a test.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cores="" only="" keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cores) cores="$2"; shift 2 ;;
    --only) only="$2"; shift 2 ;;
    --keep) keep=1; shift ;;
    *) echo "usage: $0 [--cores LIST] [--only test|run] [--keep]" >&2; exit 2 ;;
  esac
done
pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
fi
ncores=$("${pin[@]}" nproc)
scratch="$(mktemp -d /tmp/velquin-cold.XXXXXX)"
[ "$keep" = 1 ] || trap 'rm -rf "$scratch"' EXIT
echo "machine: $(nproc) cores, $ncores used${cores:+ ($cores)}; $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)"
echo "commit: $(git -C "$here/.." rev-parse --short HEAD)"

# Runs the command $2 of a fresh clone named $1 with an empty cache; its output goes to $scratch/$1.log.
cold() {
  local name="$1" command="$2"
  local tree="$scratch/$name"
  git clone -q "$here/.." "$tree"
  mkdir -p "$scratch/$name-ccache" "$scratch/$name-home"
  local t0; t0=$(date +%s)
  local rc=0
  (cd "$tree" && env CCACHE_DIR="$scratch/$name-ccache" VELQUIN_JOBS="$ncores" \
     XDG_DATA_HOME="$scratch/$name-home/share" VELQUIN_PREFIX="$scratch/$name-home" \
     VELQUIN_VST3_INSTALL_DIR="$scratch/$name-home/vst3" VELQUIN_VST2_INSTALL_DIR="$scratch/$name-home/vst" \
     /usr/bin/time -f "time: %-18C %e s wall %U+%S s CPU" -o "$scratch/$name.time" \
     "${pin[@]}" bash "$command" </dev/null >"$scratch/$name.log" 2>&1) || rc=$?
  echo "== $command: exit $rc, $(( $(date +%s) - t0 )) s wall"
  grep -E '^time: ' "$scratch/$name.log" || true
  sed -E 's/^time: .* ([0-9.]+) s wall ([0-9.]+)\+([0-9.]+) s CPU$/time: whole command      \1 s wall, \2 + \3 s CPU/' "$scratch/$name.time"
  grep -E '^tests: [0-9]+ passed' "$scratch/$name.log" | tail -1 || true
  [ "$keep" = 1 ] && echo "log: $scratch/$name.log"
  return 0
}
[ "$only" = "run" ] || cold test scripts/test.sh
[ "$only" = "test" ] || cold run scripts/run.sh
