#!/usr/bin/env bash
# Estimates the APK from today's desktop build: the game's code and the libraries it links as
# stripped x86-64 objects (an arm64-v8a build is within a few percent), and assets/ deflated as
# the APK packs it. Usage: tools/android/apk_size.sh [build/release]
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build/release}"
bin="$build/apexdrift"
[ -x "$bin" ] || { echo "no $bin: build first (cmake --build --preset release)" >&2; exit 2; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The libraries the phone build links from source (SDL2_mixer with Ogg and WAV only; no libepoxy:
# the phone has GLES 3 itself).
libs=$(ldd "$bin" | awk '{print $3}' | grep -E 'libSDL2-|libSDL2_mixer|libBullet|libLinearMath|libRecast|libDetour|libsqlite3|libogg|libvorbis\.|libvorbisfile' || true)
cp "$bin" "$tmp/libmain.so"
for l in $libs; do cp -L "$l" "$tmp/"; done
strip "$tmp"/* 2>/dev/null || true
raw=$(cat "$tmp"/* | wc -c)
packed=$(cat "$tmp"/* | gzip -6 | wc -c)
game=$(wc -c < "$tmp/libmain.so")
(cd assets && zip -qr -6 "$tmp/assets.zip" .)
assets_raw=$(du -sb assets | cut -f1)
assets_packed=$(wc -c < "$tmp/assets.zip")
mb() { awk -v b="$1" 'BEGIN { printf "%.1f MB", b / 1048576 }'; }
echo "native code, one ABI: $(mb "$raw") stripped (game $(mb "$game")), $(mb "$packed") deflated"
echo "assets: $(mb "$assets_raw"), $(mb "$assets_packed") deflated"
echo "APK, arm64-v8a only, libraries compressed: about $(mb $((packed + assets_packed + 300000)))"
echo "APK, arm64-v8a + armeabi-v7a: about $(mb $((packed * 17 / 10 + assets_packed + 300000)))"
echo "(+0.3 MB for SDL's Java classes, the activity, the manifest and icons; the real advert and"
echo " analytics SDKs come on top, see docs/android.md)"
