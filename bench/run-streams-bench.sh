#!/usr/bin/env bash
# Measures what the engine's two audio streams (its left output and left input, one value per sample, for
# the editor's scope and tracer) cost the audio path: process() per host block of the product's bundle as
# built, against a copy of it whose engine publishes the LFO stream alone, and the reference plug-in, all
# in one run of bench/bench_process.cpp (the two product bundles are labelled by their folders).
#
#   bench/run-streams-bench.sh
#   BENCH_FLAGS="--reps=11" bench/run-streams-bench.sh
#
# Builds what it needs in the Release tree (build/release). The bundles run with a private program-data
# folder holding both engines and the factory presets, so nothing of the user's is read or written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/env.sh"
build="$VELQUIN_ROOT/build/release"

bash "$VELQUIN_ROOT/scripts/build.sh" release bench_process velquin_reference_VST3 tessarinq_engine \
  tessarinq_engine_lfo_stream factory_presets zelk_vst3
source "$here/bench-setup.sh"
bench_bundles run-streams-bench
bench_data
cp "$build/engines/TessarinQEngineLfoStream.so" "$data/Velquin/Engines/"

# The same bundle, its description naming the engine without the audio streams.
without="$data/lfo-stream-only/$(basename "$product")"
mkdir -p "$(dirname "$without")"
cp -r "$product" "$without"
description="$without/Contents/resources/TESSARIN-Q.xml"
sed -i 's/libname="TessarinQEngine"/libname="TessarinQEngineLfoStream"/' "$description"
grep -q 'libname="TessarinQEngineLfoStream"' "$description"

# shellcheck disable=SC2086
XDG_DATA_HOME="$data" bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
  "$build/bench/bench_process" ${BENCH_FLAGS:-} --instance-reps=0 "$product" "$without" "$reference"
