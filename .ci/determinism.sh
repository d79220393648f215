#!/usr/bin/env bash
# The engine renders the same bits everywhere. The drum fixture goes through wump-engine-render built
# natively (at its best vector level, and limited to the baseline and to the scalar path), for arm64
# (run under qemu) and for Windows (run under wine), at several knob positions and with knob
# automation, stereo and mono.
# Passes only if, for every case, all outputs are byte-identical to each other and to the committed
# hashes. The cross builds compile only the JUCE-free libraries (base, the engine, the pixel kernels,
# the knob automation), the tool and their tests, and run the tests.
#
#   .ci/determinism.sh                      native build from $WUMP_BUILD_DIR (default build/), cross builds
#                                           and renders in $WUMP_CROSS_DIR (default build/cross/)
#   .ci/determinism.sh --native-only DIR    only the tool found in DIR, against the hashes (hosted CI;
#                                           WUMP_NATIVE_RUNNER="arch -x86_64" runs a Mac's Intel slice)
#   .ci/determinism.sh --update-hashes      write the hashes from the native output, after checking that
#                                           every build agrees; only when the engine's output is meant to change
set -euo pipefail
cd "$(dirname "$0")/.."

# The cross targets: name | toolchain file | how to run its programs. One line adds a target.
TARGETS=(
    "arm64|cmake/toolchains/aarch64-linux-gnu.cmake|qemu-aarch64 -L /usr/aarch64-linux-gnu"
    "windows|cmake/toolchains/x86_64-w64-mingw32.cmake|wine"
)

FIXTURE=tests/data/drums-48k-stereo.f32
AUTOMATION=tests/data/drums-knob-automation.txt
HASHES=tests/data/drums-engine-renders.sha256
RATE=48000
# The fixture is played four times over: the part-level learner and its corrections, where the
# engine's own maths matters most, act only after some seconds.
PLAYS=4
# name | options
CASES=()
for knob in 0 35 50 75 100; do
    CASES+=("stereo-knob$knob|--knob $knob" "mono-knob$knob|--knob $knob --mono")
done
CASES+=("stereo-automation|--automation $AUTOMATION --block 333" "mono-automation|--automation $AUTOMATION --block 100 --mono")

JOBS=${WUMP_JOBS:-$(nproc 2>/dev/null || sysctl -n hw.ncpu)}
NATIVE_RUNNER=${WUMP_NATIVE_RUNNER:-}
mkdir -p "${WUMP_CROSS_DIR:-build/cross}"
CROSS_DIR=$(cd "${WUMP_CROSS_DIR:-build/cross}" && pwd)
OUT=$CROSS_DIR/renders
# A prefix of our own: wine sets one up at its first start (slowly, once), away from the user's.
export WINEDEBUG=-all WINEPREFIX="$CROSS_DIR/wine" WINEDLLOVERRIDES="mscoree,mshtml="

mode=all
native_dir=${WUMP_BUILD_DIR:-build}
case "${1:-}" in
    --native-only) mode=native; native_dir=${2:?--native-only needs a build folder} ;;
    --update-hashes) mode=update ;;
    "") ;;
    *) echo "usage: .ci/determinism.sh [--native-only DIR | --update-hashes]" >&2; exit 2 ;;
esac

hash_of() {
    if command -v sha256sum >/dev/null; then sha256sum "$1"; else shasum -a 256 "$1"; fi | cut -c1-64
}

program() { # build folder, path inside it -> the program (single- or multi-config, with or without .exe)
    local p
    for p in "$1/$2" "$1/$2.exe" "$(dirname "$1/$2")/Release/$(basename "$2").exe" "$(dirname "$1/$2")/Release/$(basename "$2")"; do
        [ -f "$p" ] && { echo "$p"; return; }
    done
}

# run_all LOG_PREFIX COMMAND...: each COMMAND (one string, split on spaces) in the background, at most
# $JOBS at a time; fails with the log of the first command that failed. Plain waits, for macOS's bash 3.
run_all() {
    local prefix=$1 i=0 n c
    shift
    local pids=() logs=()
    for c in "$@"; do
        eval "$c" >"$prefix.$i.log" 2>&1 &
        pids+=($!)
        logs+=("$prefix.$i.log")
        i=$((i + 1))
        if ((${#pids[@]} >= JOBS)) || ((i == $#)); then
            for ((n = 0; n < ${#pids[@]}; n++)); do
                wait "${pids[$n]}" || { cat "${logs[$n]}"; return 1; }
            done
            pids=()
            logs=()
        fi
    done
}

# render CONFIG RUNNER TOOL [extra options]: every case into $OUT/CONFIG/
render() {
    local config=$1 runner=$2 tool=$3
    shift 3
    mkdir -p "$OUT/$config"
    # Once alone first: an emulator's first start may set itself up (wine's prefix).
    local level
    # shellcheck disable=SC2086
    level=$($runner "$tool" "$@" --print-simd 2>"$OUT/$config/start.log" | tr -d '\r') ||
        { cat "$OUT/$config/start.log"; echo "$config: $tool does not start" >&2; exit 1; }
    local c commands=()
    for c in "${CASES[@]}"; do
        commands+=("$runner '$tool' ${c#*|} $* --rate $RATE '$INPUT' -o '$OUT/$config/${c%%|*}.f32'")
    done
    run_all "$OUT/$config/render" "${commands[@]}" || { echo "$config: a render failed" >&2; exit 1; }
    echo "$config: rendered ${#CASES[@]} cases on the $level path"
}

cross_build() { # name toolchain runner
    local name=$1 toolchain=$2 runner=$3 dir=$CROSS_DIR/$1
    mkdir -p "$dir"
    if ! { cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/$toolchain" \
        -DWUMP_ENGINE_ONLY=ON -DWUMP_GTEST_SOURCE_DIR=/usr/src/googletest && cmake --build "$dir" -j "$JOBS"; } \
        >"$dir/build.log" 2>&1; then
        tail -n 40 "$dir/build.log"
        echo "$name: build failed (log: $dir/build.log)" >&2
        exit 1
    fi
    local tool
    tool=$(program "$dir" tools/engine-render/wump-engine-render)
    render "$name" "$runner" "$tool"
    # The tests in parallel shards: under an emulator they are the slow part.
    local t exe i shards=$((JOBS < 4 ? JOBS : 4)) commands
    for t in base/base_tests dsp/wump_dsp_tests kw_paint/kw_pixels_tests; do
        exe=$(program "$dir" "tests/$t")
        t=$(basename "$t")
        commands=()
        for ((i = 0; i < shards; i++)); do
            commands+=("GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i $runner '$exe' --gtest_brief=1")
        done
        run_all "$dir/$t" "${commands[@]}" || { echo "$name: $t failed" >&2; exit 1; }
        echo "$name: $t passed ($(cat "$dir/$t".*.log | grep -o '^\[==========\] [0-9]* tests\?' |
            awk '{n += $2} END {print n}') tests)"
    done
}

rm -rf "$OUT"
mkdir -p "$OUT"
INPUT=$OUT/drums-played-$PLAYS-times.f32
for ((i = 0; i < PLAYS; i++)); do cat "$FIXTURE"; done >"$INPUT"

native_tool=$(program "$native_dir" tools/engine-render/wump-engine-render)
[ -n "$native_tool" ] || { echo "determinism: no wump-engine-render in $native_dir (build it first)" >&2; exit 1; }
render native "$NATIVE_RUNNER" "$native_tool"
render native-scalar "$NATIVE_RUNNER" "$native_tool" --simd scalar
# The baseline vectors where the best level is above them (on arm64 this is the scalar path again).
render native-sse2 "$NATIVE_RUNNER" "$native_tool" --simd sse2
if [ "$mode" != native ]; then
    for t in "${TARGETS[@]}"; do
        IFS='|' read -r name toolchain runner <<<"$t"
        cross_build "$name" "$toolchain" "$runner"
    done
fi

if [ "$mode" = update ]; then
    for c in "${CASES[@]}"; do
        echo "$(hash_of "$OUT/native/${c%%|*}.f32")  ${c%%|*}.f32"
    done >"$HASHES.new"
fi

# Every configuration against the committed hashes (and so against each other).
failed=0 passed=0
hashes=$HASHES
[ "$mode" = update ] && hashes=$HASHES.new
for c in "${CASES[@]}"; do
    name=${c%%|*}
    expected=$(awk -v f="$name.f32" '$2 == f { print $1 }' "$hashes")
    line="$name ($(wc -c <"$OUT/native/$name.f32" | tr -d ' ') bytes):"
    ok=1
    for dir in "$OUT"/*/; do
        config=$(basename "$dir")
        if [ "$(hash_of "$dir/$name.f32")" = "$expected" ]; then
            line+=" $config ok"
        else
            line+=" $config DIFFERS"
            ok=0
        fi
    done
    echo "$line"
    if [ $ok = 1 ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "determinism: $passed passed, $failed failed"
[ "$mode" = update ] && [ $failed = 0 ] && mv "$HASHES.new" "$HASHES" && echo "determinism: wrote $HASHES"
[ $failed = 0 ]
