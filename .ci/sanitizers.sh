#!/usr/bin/env bash
# Sanitizer gates. Any report fails: the runtimes stop the process at the first one.
#   asan  the whole test suite under AddressSanitizer + UndefinedBehaviorSanitizer (leaks included)
#   tsan  the tests that run threads (soak, concurrent restores, art store cache, art warm-up, the
#         player's device thread) under ThreadSanitizer
#
#   .ci/sanitizers.sh              both, in that order
#   .ci/sanitizers.sh tsan         one of them
#   WUMP_SANITIZE_BUILD_ONLY=1 .ci/sanitizers.sh   configure and build, run nothing
#
# Only the test executables are built (target wump_tests, or the few tsan needs); the plug-in
# formats, tools and benchmarks are off. Each build folder is reused from run to run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${WUMP_JOBS:-$(nproc)}

COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
    -DWUMP_BUILD_PLUGIN_FORMATS=ON -DWUMP_BUILD_TOOLS=OFF -DWUMP_BUILD_BENCH=OFF)
# The plug-in formats stay configured, so that JUCE's modules are compiled exactly as they ship (for
# the formats this platform builds); none of the format targets is built: the test executables that
# load the built binaries are left out below.

# Discovery runs each test executable at build time, so the options hold for the build as well.
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$ROOT/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"

configure() {
    local dir=$1 flags=$2
    cmake -S . -B "$dir" "${COMMON[@]}" \
        "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
        "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" >/dev/null
}

ctest_display() {
    # Some tests open windows and desktop peers: give them a display when there is none.
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
        xvfb-run -a -s "-screen 0 1920x1080x24" ctest "$@"
    else
        ctest "$@"
    fi
}

asan() {
    local dir=build/asan
    local flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    configure $dir "$flags"
    # Every test executable except those that drive the built plug-in binaries.
    local targets
    mapfile -t targets < <(ninja -C $dir -t query tests/wump_tests | sed -n '/^  input:/,/^  outputs:/p' |
        grep -v '^    tests/hosting/' | sed -n 's|^    .*/\([^/]*\)$|\1|p')
    echo "sanitizers: building ${targets[*]}"
    cmake --build $dir -j "$JOBS" --target "${targets[@]}"
    [ -n "${WUMP_SANITIZE_BUILD_ONLY:-}" ] && return
    ctest_display --test-dir $dir --output-on-failure -j "$JOBS" --timeout 900 -E "$HOSTING_TESTS"
}

# Tests of the executables that are not built here (discovery names them *_NOT_BUILT).
HOSTING_TESTS='^(HostedPlugin/|StandaloneApp\.|wump_(hosting|standalone_app|lv2|lv2_ui|lv2_idle|gtk_editor)_tests_NOT_BUILT)'

# The cross-thread tests; their executables are all tsan builds.
TSAN_TARGETS=(wump_soak_tests wump_state_tests wump_plugin_tests kw_art_tests wump_editor_tests wump_player_tests)
TSAN_TESTS='^(Soak\.|StateRestoreWhileProcessing\.|WumpProcessorState\.RestoreWhileBlocksRun|ArtStoreCache\.|WumpEditorWarmArt\.|PlayerEngineThreads\.)'

tsan() {
    local dir=build/tsan
    configure $dir "-fsanitize=thread -fno-omit-frame-pointer"
    cmake --build $dir -j "$JOBS" --target "${TSAN_TARGETS[@]}"
    [ -n "${WUMP_SANITIZE_BUILD_ONLY:-}" ] && return
    local listed
    listed=$(ctest --test-dir $dir -N -R "$TSAN_TESTS" | sed -n 's/^Total Tests: //p')
    if [ "${listed:-0}" -lt 5 ]; then
        echo "sanitizers: only ${listed:-0} cross-thread tests found for tsan" >&2
        exit 1
    fi
    ctest_display --test-dir $dir --output-on-failure -j "$JOBS" --timeout 900 -R "$TSAN_TESTS"
}

if (($# == 0)); then
    set -- asan tsan
fi
for step in "$@"; do
    case "$step" in
        asan) asan ;;
        tsan) tsan ;;
        *) echo "usage: .ci/sanitizers.sh [asan] [tsan]" >&2; exit 2 ;;
    esac
done
