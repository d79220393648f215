#!/usr/bin/env bash
# The plug-in formats' own checkers, on the plug-ins of the last build:
#   vst3  Steinberg's VST 3 validator, basic and extensive, on Wump.vst3: no test may fail. It is
#         built once from the VST 3 SDK's sources into <build>/vst3-validator and reused.
#   lv2   lv2_validate (Debian's lv2-dev: sord_validate against the LV2 bundles Debian installs)
#         on the bundle's Turtle: no error.
#
#   .ci/format-checkers.sh            both, on the build in WUMP_BUILD_DIR (default build)
#   .ci/format-checkers.sh lv2        one of them
#   WUMP_VST3_SDK_DIR=/path/to/vst3sdk .ci/format-checkers.sh vst3
#                                     the SDK's source tree; by default the third-party copy beside
#                                     the checkout (../shared/third-party/vst3sdk-3.7.14), which is
#                                     only read
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${WUMP_BUILD_DIR:-build}
JOBS=${WUMP_JOBS:-$(nproc)}
VST3_BUNDLE=$BUILD_DIR/Wump_artefacts/Release/VST3/Wump.vst3
LV2_BUNDLE=$BUILD_DIR/Wump_artefacts/Release/LV2/Wump.lv2
VALIDATOR_DIR=$BUILD_DIR/vst3-validator
VALIDATOR=$VALIDATOR_DIR/bin/Release/validator

fail() {
    echo "format-checkers: $*" >&2
    exit 1
}

sdk_dir() {
    if [ -n "${WUMP_VST3_SDK_DIR:-}" ]; then
        echo "$WUMP_VST3_SDK_DIR"
        return
    fi
    # A checkout sits beside the shared folder, a worktree one level further down.
    for d in ../shared/third-party/vst3sdk-3.7.14 ../../shared/third-party/vst3sdk-3.7.14; do
        if [ -f "$d/CMakeLists.txt" ]; then
            (cd "$d" && pwd)
            return
        fi
    done
    fail "no VST 3 SDK found: set WUMP_VST3_SDK_DIR to its source tree"
}

vst3() {
    [ -d "$VST3_BUNDLE" ] || fail "no $VST3_BUNDLE: build first (./wump build)"
    if [ ! -f "$VALIDATOR_DIR/build.ninja" ]; then
        local sdk
        sdk=$(sdk_dir)
        echo "format-checkers: configuring the VST 3 validator from $sdk"
        cmake -S "$sdk" -B "$VALIDATOR_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DSMTG_ENABLE_VST3_PLUGIN_EXAMPLES=OFF -DSMTG_ENABLE_VSTGUI_SUPPORT=OFF \
            -DSMTG_ENABLE_VST3_HOSTING_EXAMPLES=ON >"$VALIDATOR_DIR.log" 2>&1 ||
            { tail -n 40 "$VALIDATOR_DIR.log" >&2; fail "the validator does not configure"; }
    fi
    cmake --build "$VALIDATOR_DIR" -j "$JOBS" --target validator >>"$VALIDATOR_DIR.log" 2>&1 ||
        { tail -n 40 "$VALIDATOR_DIR.log" >&2; fail "the validator does not build"; }

    local mode log
    for mode in basic extensive; do
        log=$BUILD_DIR/vst3-validator-$mode.log
        local status=0
        if [ $mode = basic ]; then
            "$VALIDATOR" "$VST3_BUNDLE" >"$log" 2>&1 || status=$?
        else
            "$VALIDATOR" -e "$VST3_BUNDLE" >"$log" 2>&1 || status=$?
        fi
        echo "format-checkers: VST3 $mode: $(grep -E '^Result:' "$log" | tail -n 1)"
        if [ $status -ne 0 ] || ! grep -qE '^Result: [0-9]+ tests passed, 0 tests failed' "$log"; then
            grep -E 'ERROR|FAILED' "$log" | head -n 20 >&2 || true
            fail "the VST 3 validator ($mode) failed; its report is $log"
        fi
    done
}

lv2() {
    [ -f "$LV2_BUNDLE/manifest.ttl" ] || fail "no $LV2_BUNDLE: build first (./wump build)"
    command -v lv2_validate >/dev/null && command -v sord_validate >/dev/null ||
        fail "lv2_validate needs the packages lv2-dev and sordi (./wump setup)"
    local log=$BUILD_DIR/lv2-validate.log
    lv2_validate "$LV2_BUNDLE"/*.ttl >"$log" 2>&1 || true
    echo "format-checkers: LV2: $(grep -E '^Found [0-9]+ error' "$log" | tail -n 1)"
    if ! grep -qE '^Found 0 errors' "$log"; then
        grep -E -A3 '^error' "$log" | head -n 40 >&2 || true
        fail "lv2_validate found errors; its report is $log"
    fi
}

if (($# == 0)); then
    set -- vst3 lv2
fi
for step in "$@"; do
    case "$step" in
        vst3) vst3 ;;
        lv2) lv2 ;;
        *) echo "usage: .ci/format-checkers.sh [vst3] [lv2]" >&2; exit 2 ;;
    esac
done
