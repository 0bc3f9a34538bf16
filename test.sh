#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, headless end-to-end, and the
# window tests under xvfb-run). APEX_TEST_PRESET=debug runs them with the sanitizers;
# APEX_WERROR=1 (the CI build) fails on any compiler warning.
set -euo pipefail
cd "$(dirname "$0")"
preset="${APEX_TEST_PRESET:-release}"
./scripts/setup
# Every include stays inside its folder's declared dependencies, and the engine names no game word
# (the build runs it too).
./scripts/check_includes
werror=OFF
[ "${APEX_WERROR:-0}" = "1" ] && werror=ON
cmake --preset "$preset" -DAPEX_WERROR="$werror" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --output-on-failure -j "$(nproc)"
