#!/usr/bin/env bash
# The main command: installs what is missing, builds the Release tree, installs, and runs the product.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/env.sh"
bash "$here/install-deps.sh"
bash "$here/build.sh" release
cmake --install "$VELQUIN_ROOT/build/release" --prefix "${VELQUIN_PREFIX:-$HOME/.local}" >/dev/null
"$VELQUIN_ROOT/build/release/tools/velquin-info"
