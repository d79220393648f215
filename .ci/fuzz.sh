#!/usr/bin/env bash
# libFuzzer over every parser of untrusted or embedded bytes: saved states (WumpState::read, then
# setStateInformation, and the LV2 wrapper's own restore, Lv2Plugin::restore, with its keys, types
# and legacy text), layout documents (kw::LayoutDocuments::addDocument), resource names
# (kw::parseResourceName) and art bytes (the PNG decode path of kw::ArtLayer). Clang builds JUCE, the
# processor, the LV2 wrapper and kw with -fsanitize=fuzzer-no-link,address,undefined into
# build/fuzz; each target then runs for a short fixed time from its committed seed corpus, and any
# crash, leak or sanitizer report fails.
#
#   .ci/fuzz.sh                      every target for WUMP_FUZZ_SECONDS (default 30) each
#   .ci/fuzz.sh png_fuzz             one target
#   WUMP_FUZZ_SECONDS=3600 .ci/fuzz.sh    the longer run: an hour per target
#
# New inputs go to build/fuzz/corpus/<target> (the committed seeds are only read); crashing
# inputs are written to build/fuzz/artifacts/<target>/. Reproduce one with
#   build/fuzz/tests/fuzz/wump_<target> build/fuzz/artifacts/<target>/crash-...
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${WUMP_JOBS:-$(nproc)}
SECONDS_EACH=${WUMP_FUZZ_SECONDS:-30}
DIR=build/fuzz
TARGETS=(state_fuzz lv2_state_fuzz layout_fuzz resource_name_fuzz png_fuzz)
if (($#)); then
    TARGETS=("$@")
fi

FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Framework code left unchecked, each entry with its reason.
FLAGS+=" -fsanitize-ignorelist=$PWD/.ci/fuzz-ignorelist.txt"
LINK="-fsanitize=address,undefined"
# The formats stay configured, so that JUCE's modules are compiled as they ship, but are never built.
CC=clang-14 CXX=clang++-14 cmake -S . -B $DIR -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG" \
    "-DCMAKE_C_FLAGS=$FLAGS" "-DCMAKE_CXX_FLAGS=$FLAGS" \
    "-DCMAKE_EXE_LINKER_FLAGS=$LINK" "-DCMAKE_SHARED_LINKER_FLAGS=$LINK" \
    -DWUMP_FUZZ=ON -DWUMP_BUILD_PLUGIN_FORMATS=ON -DWUMP_BUILD_TOOLS=OFF -DWUMP_BUILD_BENCH=OFF >/dev/null
cmake --build $DIR -j "$JOBS" --target "${TARGETS[@]/#/wump_}"

export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
for t in "${TARGETS[@]}"; do
    mkdir -p $DIR/corpus/$t $DIR/artifacts/$t
    echo "fuzz: $t for ${SECONDS_EACH}s"
    # The first folder collects what the fuzzer finds; the committed seeds are only read.
    status=0
    $DIR/tests/fuzz/wump_$t -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix=$DIR/artifacts/$t/ \
        $DIR/corpus/$t tests/fuzz/corpus/$t >$DIR/$t.log 2>&1 || status=$?
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' $DIR/$t.log || true
    if [ $status -ne 0 ]; then
        tail -n 80 $DIR/$t.log >&2
        echo "fuzz: $t failed (status $status); the input is in $DIR/artifacts/$t/" >&2
        exit 1
    fi
done
