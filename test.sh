#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, headless end-to-end, and the
# window tests under xvfb-run). APEX_TEST_PRESET=debug runs them with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")"
preset="${APEX_TEST_PRESET:-release}"
./scripts/setup
# Every include stays inside its folder's declared dependencies (the build runs it too).
./scripts/check_includes
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --output-on-failure -j "$(nproc)"
