#!/usr/bin/env bash
# Measures process() per host block (32, 64 and 512 samples, stereo, 48 kHz) of the product's VST3 bundle
# against the reference plug-in built with JUCE's own VST3 wrapper around the same stand-in engine, both
# hosted through JUCE's VST3 hosting in one run (bench/bench_process.cpp), and prints the ratio.
#
#   bench/run-process-bench.sh                       # the product's bundle against the reference
#   bench/run-process-bench.sh <a.vst3> [<b.vst3>..] # other bundles against the reference
#   BENCH_FLAGS="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true" bench/run-process-bench.sh
#
# Builds what it needs in the Release tree (build/release). The bundles run with a private program-data
# folder holding the built engine and the factory presets, so nothing of the user's is read or written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/env.sh"
build="$VELQUIN_ROOT/build/release"

bash "$VELQUIN_ROOT/scripts/build.sh" release bench_process velquin_reference_VST3 tessarinq_engine factory_presets
product="$build/zelk/TESSARIN-Q.vst3"
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^zelk_vst3:'; then
  bash "$VELQUIN_ROOT/scripts/build.sh" release zelk_vst3
fi
reference="$build/bench/reference-plugin/velquin_reference_artefacts/Release/VST3/VelquinReference.vst3"

bundles=("$@")
if [ ${#bundles[@]} -eq 0 ]; then
  if [ ! -d "$product" ]; then
    echo "run-process-bench: no product bundle at $product; name the bundles to measure" >&2
    exit 2
  fi
  bundles=("$product")
fi

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$data/Velquin/Engines" "$data/Velquin/Presets"
cp "$build/engines/TessarinQEngine.so" "$data/Velquin/Engines/"
cp -r "$build/tools/make-factory-presets/presets/." "$data/Velquin/Presets/"

# shellcheck disable=SC2086
XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
  "$build/bench/bench_process" ${BENCH_FLAGS:-} "${bundles[@]}" "$reference"
