#!/usr/bin/env bash
# Measures process() per host block (32, 64, 512 and 4096 samples, stereo, 48 kHz) of the product's VST3 bundle
# against the reference plug-in built with JUCE's own VST3 wrapper around the same stand-in engine, both
# hosted through JUCE's VST3 hosting in one run (bench/bench_process.cpp), and prints the ratios.
#
#   bench/run-process-bench.sh                       # the product's bundle against the reference
#   bench/run-process-bench.sh <a.vst3> [<b.vst3>..] # other bundles against the reference
#   BENCH_FLAGS="--reps=11 --instance-reps=7" bench/run-process-bench.sh
#   bench/run-process-bench.sh --callgrind [<a.vst3>..] # instructions per direct block under callgrind
#
# The benchmark also gives the instance figures (scan, create to release, resident memory); bundles take
# turns repetition by repetition and the summary gives medians, spreads and ratios.
# Builds what it needs in the Release tree (build/release). The bundles run with a private program-data
# folder holding the built engine and the factory presets, so nothing of the user's is read or written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/env.sh"
build="$VELQUIN_ROOT/build/release"

bash "$VELQUIN_ROOT/scripts/build.sh" release bench_process velquin_reference_VST3 tessarinq_engine factory_presets
source "$here/bench-setup.sh"
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^zelk_vst3:'; then
  bash "$VELQUIN_ROOT/scripts/build.sh" release zelk_vst3
fi

callgrind=0
if [ "${1:-}" = "--callgrind" ]; then
  callgrind=1
  shift
fi
bench_bundles run-process-bench "$@"
bench_data

if [ "$callgrind" = 1 ]; then
  # Instructions per block of the direct path (a host's process call) of each bundle, counted by callgrind in
  # the benchmark's CountedBlocks alone, after warm-up blocks; without and with one parameter change per block.
  printf '%-24s %6s %9s %16s\n' bundle block automate instructions
  for bundle in "${bundles[@]}" "$reference"; do
    for block in 32 64 512 4096; do
      for automate in 0 1; do
        blocks=$(( block >= 4096 ? 100 : 1000 ))
        out="$data/callgrind.out"
        XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
          valgrind --tool=callgrind --toggle-collect='*CountedBlocks*' --callgrind-out-file="$out" \
          "$build/bench/bench_process" --count-blocks "$bundle" "$block" "$blocks" "$automate" >/dev/null 2>&1
        total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$out")
        printf '%-24s %6d %9d %16d\n' "$(basename "$bundle" .vst3)" "$block" "$automate" $(( ${total:-0} / blocks ))
      done
    done
  done
  exit 0
fi

# shellcheck disable=SC2086
XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
  "$build/bench/bench_process" ${BENCH_FLAGS:-} "${bundles[@]}" "$reference"
