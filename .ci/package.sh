#!/usr/bin/env bash
# The packages as a user gets them: the .deb and the .tar.gz made from the build, the .deb unpacked
# into a scratch folder, and the demo rendered by the wump-render inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${WUMP_BUILD_DIR:-build}

./wump package
deb=$(ls -t "$BUILD_DIR"/wump_*.deb | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
for piece in usr/lib/vst3/Wump.vst3 usr/lib/lv2/Wump.lv2/manifest.ttl usr/bin/wump usr/bin/wump-render; do
    if [ ! -e "$scratch/root/$piece" ]; then
        echo "package: $(basename "$deb") has no $piece" >&2
        exit 1
    fi
done
(cd "$scratch" && root/usr/bin/wump-render --quiet -o demo.wav)
[ -s "$scratch/demo.wav" ]
echo "package: $(basename "$deb") unpacked, its wump-render rendered the demo"
