#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite; exits non-zero on any failure.
# Extra arguments go to ctest, e.g. scripts/test.sh -R ToNote
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
"$here/setup.sh"
# The project's own code must build without a warning.
"$here/build.sh" -DKV_WERROR=ON
cd "$here/../build"
# A test that hangs (a modal dialog waiting offscreen) fails after 5 minutes
# instead of holding the run.
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 300 -j"$(nproc)" "$@"
