#!/usr/bin/env python3
"""Writes assets.list, by which the game unpacks its data out of the APK (AssetUnpacker).

Usage: write_asset_list.py ASSETS_DIR OUT_FILE

The first line stamps the build: a hash over every file's name and bytes, so a phone unpacks
again exactly when the data changed. Then one path per line, relative to ASSETS_DIR.
"""
import hashlib
import os
import re
import sys

SAFE = re.compile(r"^[A-Za-z0-9_\-./ ]+$")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    root, out = sys.argv[1], sys.argv[2]
    files = []
    for base, dirs, names in os.walk(root):
        dirs.sort()
        for n in sorted(names):
            rel = os.path.relpath(os.path.join(base, n), root).replace(os.sep, "/")
            if rel == "assets.list":
                continue
            if not SAFE.match(rel) or ".." in rel:
                sys.exit(f"{root}/{rel}: a name the game cannot load (letters, digits, _ - . / and space only)")
            files.append(rel)
    if not files:
        sys.exit(f"{root}: no files")
    h = hashlib.sha256()
    for rel in files:
        h.update(rel.encode() + b"\0")
        with open(os.path.join(root, rel), "rb") as f:
            h.update(f.read())
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        f.write(f"# apexdrift assets {h.hexdigest()}\n")
        for rel in files:
            f.write(rel + "\n")
    print(f"{out}: {len(files)} files")


if __name__ == "__main__":
    main()
