#!/usr/bin/env bash
# The per-user install against this build, each case in a home folder of its own: it installs, replaces
# an earlier Wump whole, refuses where a file of Wump's name is not Wump's (and then changes nothing),
# never touches the user's other plug-ins, and uninstalls only what is Wump's.
set -uo pipefail
INSTALL=$1
BUILD_DIR=$(dirname "$INSTALL")
failures=0
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

fail() {
    echo "FAIL [$case_name]: $*"
    failures=$((failures + 1))
}
expect() { "${@:2}" || fail "$1"; }

new_home() {
    case_name=$1
    export HOME="$SCRATCH/$case_name"
    mkdir -p "$HOME"
}
# Everything under HOME: paths, link targets and contents.
snapshot() {
    (cd "$HOME" && find . -printf '%y %p %l\n' | sort && find . -type f -exec sha256sum {} + | sort)
}
run() {
    out=$("$INSTALL" "$@" 2>&1)
    code=$?
}

# What the build installs, to compare the user's copies with.
STAGE="$SCRATCH/stage"
for component in plugins render; do
    cmake --install "$BUILD_DIR" --prefix "$STAGE" --component "$component" >/dev/null || exit 1
done
same_tree() { diff -r "$1" "$2" >/dev/null; }

others() {
    mkdir -p "$HOME/.vst3/Other.vst3/Contents/x86_64-linux" "$HOME/.lv2/Other.lv2" "$HOME/.local/bin"
    echo "someone else's" >"$HOME/.vst3/Other.vst3/Contents/x86_64-linux/Other.so"
    echo "<https://example.org/other> a lv2:Plugin ." >"$HOME/.lv2/Other.lv2/manifest.ttl"
    echo "#!/bin/sh" >"$HOME/.local/bin/other-tool"
}

others_sums() {
    (cd "$HOME" && sha256sum .vst3/Other.vst3/Contents/x86_64-linux/Other.so .lv2/Other.lv2/manifest.ttl \
        .local/bin/other-tool)
}

new_home "fresh, beside other plug-ins"
others
kept=$(others_sums)
run install
expect "install fails: $out" [ $code -eq 0 ]
expect "VST3 differs from the build's" same_tree "$STAGE/lib/vst3/Wump.vst3" "$HOME/.vst3/Wump.vst3"
expect "LV2 differs from the build's" same_tree "$STAGE/lib/lv2/Wump.lv2" "$HOME/.lv2/Wump.lv2"
expect "wump-render differs" cmp -s "$STAGE/bin/wump-render" "$HOME/.local/bin/wump-render"
expect "installed wump-render does not run" "$HOME/.local/bin/wump-render" --help >/dev/null
expect "leftovers beside the bundles" [ -z "$(find "$HOME" -name '.*.new.*' -o -name '.*.old.*')" ]
expect "install touched the other plug-ins" [ "$kept" = "$(others_sums)" ]
run uninstall
expect "uninstall fails: $out" [ $code -eq 0 ]
for gone in .vst3/Wump.vst3 .lv2/Wump.lv2 .local/bin/wump-render; do
    expect "$gone is still there" [ ! -e "$HOME/$gone" ]
done
expect "uninstall touched the other plug-ins" [ "$kept" = "$(others_sums)" ]
run uninstall
expect "a second uninstall fails" [ $code -eq 0 ]
expect "a second uninstall does not say so: $out" grep -q "not installed: ~/.lv2/Wump.lv2" <<<"$out"

new_home "an earlier Wump, replaced whole"
run install
mkdir -p "$HOME/.vst3/Wump.vst3/Contents/Resources"
echo old >"$HOME/.vst3/Wump.vst3/Contents/Resources/old.txt"
echo old >"$HOME/.lv2/Wump.lv2/old.ttl"
echo "# an older build" >>"$HOME/.local/bin/wump-render"
run install
expect "reinstall fails: $out" [ $code -eq 0 ]
expect "the earlier VST3 was merged, not replaced" same_tree "$STAGE/lib/vst3/Wump.vst3" "$HOME/.vst3/Wump.vst3"
expect "the earlier LV2 was merged, not replaced" same_tree "$STAGE/lib/lv2/Wump.lv2" "$HOME/.lv2/Wump.lv2"
expect "wump-render not replaced" cmp -s "$STAGE/bin/wump-render" "$HOME/.local/bin/wump-render"
expect "the replacement is not reported: $out" grep -q "replaced the earlier Wump at ~/.vst3/Wump.vst3" <<<"$out"

# A file of Wump's name that is not Wump's, in each place in turn: nothing is installed anywhere and
# uninstall leaves it too.
foreign_vst3() {
    mkdir -p "$HOME/.vst3/Wump.vst3/Contents/x86_64-linux"
    echo "another maker's Wump" >"$HOME/.vst3/Wump.vst3/Contents/x86_64-linux/Wump.so"
}
foreign_vst3_file() {
    mkdir -p "$HOME/.vst3"
    echo "not even a bundle" >"$HOME/.vst3/Wump.vst3"
}
foreign_lv2() {
    mkdir -p "$HOME/.lv2/Wump.lv2"
    echo "<https://example.org/plugins/wump> a lv2:Plugin ." >"$HOME/.lv2/Wump.lv2/manifest.ttl"
}
foreign_render() {
    mkdir -p "$HOME/.local/bin"
    printf '#!/bin/sh\necho "usage: wump-render, my own"\n' >"$HOME/.local/bin/wump-render"
}
for fixture in foreign_vst3 foreign_vst3_file foreign_lv2 foreign_render; do
    new_home "$fixture"
    others
    $fixture
    before=$(snapshot)
    run install
    expect "a foreign file is not refused" [ $code -eq 1 ]
    expect "the refusal does not say what: $out" grep -q "is not Wump's" <<<"$out"
    expect "a refused install changed something" [ "$before" = "$(snapshot)" ]
    run uninstall
    expect "uninstall fails: $out" [ $code -eq 0 ]
    expect "uninstall touched the foreign file" [ "$before" = "$(snapshot)" ]
done

# A link to a Wump elsewhere (a developer's build, say): the link is replaced or removed, never what
# it points to.
new_home "a link to a Wump bundle"
mkdir -p "$HOME/dev" "$HOME/.lv2"
cp -R "$STAGE/lib/lv2/Wump.lv2" "$HOME/dev/Wump.lv2"
echo mine >"$HOME/dev/Wump.lv2/notes.txt"
ln -s "$HOME/dev/Wump.lv2" "$HOME/.lv2/Wump.lv2"
run install
expect "install over a link fails: $out" [ $code -eq 0 ]
expect "the link was not replaced by a copy" [ ! -L "$HOME/.lv2/Wump.lv2" ]
expect "the linked bundle was changed" [ -f "$HOME/dev/Wump.lv2/notes.txt" ]
rm -rf "$HOME/.lv2/Wump.lv2"
ln -s "$HOME/dev/Wump.lv2" "$HOME/.lv2/Wump.lv2"
run uninstall
expect "the link is still there" [ ! -L "$HOME/.lv2/Wump.lv2" ]
expect "uninstall removed the linked bundle" [ -f "$HOME/dev/Wump.lv2/notes.txt" ]

if ((failures)); then
    echo "$failures failure(s)"
    exit 1
fi
echo "user install: every case passed"
