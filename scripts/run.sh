#!/usr/bin/env bash
# The main command: installs what is missing, builds the Release tree, installs, and runs the product.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
bash "$here/install-deps.sh"
bash "$here/build.sh" release
cmake --install "$VELQUIN_ROOT/build/release" --prefix "${VELQUIN_PREFIX:-$HOME/.local}" >/dev/null
# The VST3 bundle goes where hosts look for it (VELQUIN_VST3_INSTALL_DIR, default ~/.vst3).
vst3_dir="$(sed -n 's/^VELQUIN_VST3_INSTALL_DIR:PATH=//p' "$VELQUIN_ROOT/build/release/CMakeCache.txt")"
echo "VST3 plug-in installed: ${vst3_dir:-$HOME/.vst3}/TESSARIN-Q.vst3"
"$VELQUIN_ROOT/build/release/tools/velquin-info"
# Load the installed plug-in in our command-line VST3 host and show what a DAW sees of it.
bash "$here/xvfb-run.sh" "$VELQUIN_ROOT/build/release/tools/vst3host/velquin-host" \
  "${vst3_dir:-$HOME/.vst3}/TESSARIN-Q.vst3" --info |
  grep -v -E '^(parameter\[[0-9]+\]: .*MIDI CC helper|programList\[[0-9]+\]\.program\[|program\[)' 
