#!/usr/bin/env bash
# Measures a bundle's editor, open-to-first-paint and one full repaint, against the reference plug-in's
# (JUCE's generic editor on the same stand-in engine), both hosted through JUCE's VST3 hosting in one run
# on one Xvfb display (bench/bench_editor.cpp), and prints the ratios. A bundle without an editor is
# reported ("no editor") and skipped.
#
#   bench/run-editor-bench.sh                        # the product's bundle against the reference
#   bench/run-editor-bench.sh <a.vst3> [<b.vst3>..]  # other bundles against the reference
#   BENCH_FLAGS="--reps=9" bench/run-editor-bench.sh
#
# Builds what it needs in the Release tree (build/release). The bundles run with a private program-data
# folder holding the built engine and the factory presets, so nothing of the user's is read or written.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/../scripts/env.sh"
build="$VELQUIN_ROOT/build/release"

bash "$VELQUIN_ROOT/scripts/build.sh" release bench_editor velquin_reference_VST3 tessarinq_engine factory_presets
source "$here/bench-setup.sh"
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^zelk_vst3:'; then
  bash "$VELQUIN_ROOT/scripts/build.sh" release zelk_vst3
fi
bench_bundles run-editor-bench "$@"
bench_data

# A display of its own, so that no other window covers the editors being read.
# shellcheck disable=SC2086
XDG_DATA_HOME="$data" env -u DISPLAY bash "$VELQUIN_ROOT/scripts/xvfb-run.sh" \
  "$build/bench/bench_editor" ${BENCH_FLAGS:-} "${bundles[@]}" "$reference"
