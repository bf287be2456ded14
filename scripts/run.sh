#!/usr/bin/env bash
# The main command: installs what is missing, builds what it installs and runs in the Release tree, installs,
# and runs the product.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
source "$here/steps.sh"
step "packages" bash "$here/install-deps.sh"
# Only what it installs and runs: the product's bundle with its engine and factory presets, velquin-info and
# velquin-host. The tests and benchmarks are scripts/test.sh's and `scripts/build.sh release`'s.
step "build release" bash "$here/build.sh" release zelk_vst3 tessarinq_engine factory_presets velquin-info velquin-host
# Install where this user's hosts and this plug-in look now, even when the tree was configured for another
# HOME or XDG_DATA_HOME: the plug-in finds its engine and presets only under the current data folder.
cmake -S "$VELQUIN_ROOT" -B "$VELQUIN_ROOT/build/release" \
  -DVELQUIN_DATA_INSTALL_DIR="${XDG_DATA_HOME:-$HOME/.local/share}" \
  -DVELQUIN_VST3_INSTALL_DIR="${VELQUIN_VST3_INSTALL_DIR:-$HOME/.vst3}" \
  -DVELQUIN_VST2_INSTALL_DIR="${VELQUIN_VST2_INSTALL_DIR:-$HOME/.vst}" >/dev/null
cmake --install "$VELQUIN_ROOT/build/release" --prefix "${VELQUIN_PREFIX:-$HOME/.local}" >/dev/null
# The VST3 bundle goes where hosts look for it (VELQUIN_VST3_INSTALL_DIR, default ~/.vst3).
vst3_dir="$(sed -n 's/^VELQUIN_VST3_INSTALL_DIR:PATH=//p' "$VELQUIN_ROOT/build/release/CMakeCache.txt")"
echo "VST3 plug-in installed: ${vst3_dir:-$HOME/.vst3}/TESSARIN-Q.vst3"
vst2_dir="$(sed -n 's/^VELQUIN_VST2_INSTALL_DIR:PATH=//p' "$VELQUIN_ROOT/build/release/CMakeCache.txt")"
echo "VST2 plug-in linked: ${vst2_dir:-$HOME/.vst}/TESSARIN-Q.so"
"$VELQUIN_ROOT/build/release/tools/velquin-info"
host="$VELQUIN_ROOT/build/release/tools/vst3host/velquin-host"
bundle="${vst3_dir:-$HOME/.vst3}/TESSARIN-Q.vst3"
# Load the installed plug-in in our command-line VST3 host and show what a DAW sees of it.
bash "$here/xvfb-run.sh" "$host" "$bundle" --info |
  grep -v -E '^(parameter\[[0-9]+\]: .*MIDI CC helper|programList\[[0-9]+\]\.program\[|program\[)'
# Play the installed demo input through the installed plug-in, as a DAW would, into a file beside it.
data_dir="$(sed -n 's/^VELQUIN_DATA_INSTALL_DIR:PATH=//p' "$VELQUIN_ROOT/build/release/CMakeCache.txt")"
demo_dir="${data_dir:-${XDG_DATA_HOME:-$HOME/.local/share}}/Velquin/Demo"
demo_out="$demo_dir/demo-TESSARIN-Q.wav"
echo
echo "Processing the demo input $demo_dir/demo-input.wav through TESSARIN-Q:"
bash "$here/xvfb-run.sh" "$host" "$bundle" --input "$demo_dir/demo-input.wav" --render "$demo_out" \
  --compare-delayed-input | grep -E '^render\.(rate|frames|channels|peakIn|peakOut|latency|delayedInput):'
echo "The processed demo (the chorus at its initial preset) is in: $demo_out"
steps_summary
