#!/usr/bin/env bash
# Configures and builds everything into build/ (ccache keeps rebuilds quick).
# Arguments are cmake options for the configuration, e.g.
#   scripts/build.sh -DKV_WERROR=ON
# and, when given, are applied to an existing build folder as well.
set -euo pipefail
cd "$(dirname "$0")/.."
build_type=${KV_BUILD_TYPE:-RelWithDebInfo}
if [[ ! -f build/build.ninja || $# -gt 0 ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="$build_type" "$@"
fi
cmake --build build -j"$(nproc)"
