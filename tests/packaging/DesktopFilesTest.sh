#!/usr/bin/env bash
# The desktop entry and the AppStream data against what they describe: the MIME types the entry opens
# are, by the shared MIME database, exactly the formats wump-render reads (its --help lists their
# extensions), each by its own name rather than an alias; the changelog's newest entry and the
# newest AppStream release are this version.
#   DesktopFilesTest.sh <folder of the configured package files> <wump-render> <version>
set -uo pipefail
FILES=$1 RENDER=$2 VERSION=$3
MIME=${WUMP_MIME_DIR:-/usr/share/mime}
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

desktop=$(ls "$FILES"/*.desktop)
metainfo=$(ls "$FILES"/*.metainfo.xml)
[ -f "$desktop" ] && [ -f "$metainfo" ] || { echo "FAIL: no desktop entry or AppStream file in $FILES"; exit 1; }

# ".wav .aif/.aiff .flac .ogg" out of "-o ... (format from the extension: .wav .aif/.aiff .flac .ogg)".
extensions=$("$RENDER" --help | tr '\n' ' ' | sed -n 's/.*format from the extension: \([^)]*\)).*/\1/p' |
    tr '/ ' '\n\n' | sed -n 's/^\.\([a-z0-9]*\)$/\1/p' | sort -u)
[ -n "$extensions" ] || fail "wump-render --help lists no output extensions"
listed=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
provided=$(sed -n 's|.*<mediatype>\(.*\)</mediatype>.*|\1|p' "$metainfo" | sort)
[ "$listed" = "$provided" ] || fail "the desktop entry opens '$(echo $listed)', AppStream says '$(echo $provided)'"

if [ ! -f "$MIME/globs2" ]; then
    echo "FAIL: no shared MIME database in $MIME (Debian's shared-mime-info)"
    exit 1
fi
claims() { awk -F: -v t="$1" '$2 == t { print $3 }' "$MIME/globs2"; }
for type in $listed; do
    if awk -v t="$type" '$1 == t { found = 1 } END { exit !found }' "$MIME/aliases"; then
        fail "$type is an alias; the database's own name is $(awk -v t="$type" '$1 == t { print $2 }' "$MIME/aliases")"
    fi
    read_by_render=no
    for glob in $(claims "$type"); do
        ext=${glob#\*.}
        grep -qx "$ext" <<<"$extensions" && read_by_render=yes
    done
    [ $read_by_render = yes ] || fail "$type ($(claims "$type" | tr '\n' ' ')) is not a format wump-render reads"
done
for ext in $extensions; do
    opened=no
    for type in $listed; do
        claims "$type" | grep -qx "\*\.$ext" && opened=yes
    done
    [ $opened = yes ] || fail "wump-render reads .$ext, but the desktop entry opens no type of that extension"
done

newest=$(sed -n '1s/^wump (\([^-)]*\)-[^)]*).*/\1/p' "$FILES/changelog")
[ "$newest" = "$VERSION" ] || fail "packaging/changelog's newest entry is '$newest', the project is $VERSION"
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$release" = "$VERSION" ] || fail "the newest AppStream release is '$release', the project is $VERSION"

if ((failures)); then
    echo "$failures desktop file check(s) failed"
    exit 1
fi
echo "desktop files: the entry opens $(echo $listed), what wump-render reads; version $VERSION throughout"
