#!/bin/sh
# Bakes the race scenes' navigation meshes into assets/nav/ (run after changing a track).
set -e
cd "$(dirname "$0")/.."
cmake --preset release >/dev/null
cmake --build --preset release --target apex_bake_nav
build/release/apex_bake_nav assets
