#!/usr/bin/env bash
# Instructions per stereo frame of FetCompressor::process on each vector path, counted by callgrind
# after the learner has settled: stereo 48 kHz, blocks of 512, knob 35 and 100, steady and with the
# knob ramping (moved by 20 every 50 ms).
#   bench/instructions/engine-instructions.sh BUILD/bench/instructions/wump_engine_instructions [paths...]
set -euo pipefail
program=${1:?usage: $0 path/to/wump_engine_instructions [scalar sse2 avx2 ...]}
shift
paths=("$@")
((${#paths[@]})) || paths=(scalar sse2 avx2)
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }

frames=48000
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-8s %6s %5s %14s  %s\n' path knob ramp instr/frame checksum
for path in "${paths[@]}"; do
    for run in "35 0" "100 0" "35 1" "100 1"; do
        read -r knob ramp <<<"$run"
        file="$out/$path-$knob-$ramp.out"
        if ! line=$(valgrind --tool=callgrind --instr-atstart=no --collect-atstart=no \
            --toggle-collect='*countedRender*' --callgrind-out-file="$file" \
            "$program" --path "$path" --knob "$knob" --ramp "$ramp" --frames "$frames" 2>"$out/log"); then
            printf '%-8s %6s %5s %14s  %s\n' "$path" "$knob" "$ramp" - "$(tail -1 "$out/log")"
            continue
        fi
        perFrame=$(awk -v n="$frames" '/^totals:/ { printf "%.1f", $2 / n; exit }' "$file")
        printf '%-8s %6s %5s %14s  %s\n' "$path" "$knob" "$ramp" "$perFrame" "${line##*checksum=}"
    done
done
