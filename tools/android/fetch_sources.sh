#!/usr/bin/env bash
# Fetches the pinned sources the Android build compiles (android/android.cmake) into
# android/third_party. The desktop takes the same libraries from Debian; these are the same
# versions, so both builds run the same code.
set -euo pipefail
cd "$(dirname "$0")/../.."
dest=android/third_party
mkdir -p "$dest"

clone() {  # name url tag
    if [ -d "$dest/$1/.git" ]; then
        git -C "$dest/$1" fetch --depth 1 origin "refs/tags/$3:refs/tags/$3"
        git -C "$dest/$1" checkout -q "$3"
    else
        git clone -q --depth 1 --branch "$3" "$2" "$dest/$1"
    fi
    echo "$1 $3"
}

at_commit() {  # name url commit: for projects Debian packages from a commit, not a release
    [ -d "$dest/$1/.git" ] || git clone -q "$2" "$dest/$1"
    git -C "$dest/$1" checkout -q "$3"
    echo "$1 $3"
}

clone SDL              https://github.com/libsdl-org/SDL.git             release-2.26.5
clone SDL_mixer        https://github.com/libsdl-org/SDL_mixer.git       release-2.6.2
clone bullet3          https://github.com/bulletphysics/bullet3.git      3.24
clone json             https://github.com/nlohmann/json.git              v3.11.2
at_commit recastnavigation https://github.com/recastnavigation/recastnavigation.git e75adf8
at_commit stb              https://github.com/nothings/stb.git                      8b5f1f3
# SQLite as the amalgamation, the form it is meant to be compiled in.
if [ ! -f "$dest/sqlite/sqlite3.c" ]; then
    tmp="$(mktemp -d)"
    curl -fsSL -o "$tmp/sqlite.zip" https://www.sqlite.org/2022/sqlite-amalgamation-3400100.zip
    (cd "$tmp" && unzip -q sqlite.zip)
    mkdir -p "$dest/sqlite"
    cp "$tmp"/sqlite-amalgamation-3400100/sqlite3.[ch] "$dest/sqlite/"
    rm -rf "$tmp"
fi
echo "sqlite 3.40.1"
