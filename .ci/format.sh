#!/usr/bin/env bash
# The project's C++ follows .clang-format (clang-format 14, the version Debian 12 ships): fails, naming
# each file that differs, so a change never lands unformatted.
#   .ci/format.sh          check every tracked C++ file
#   .ci/format.sh --fix    rewrite them in place
set -euo pipefail
cd "$(dirname "$0")/.."

FORMAT=${CLANG_FORMAT:-clang-format-14}
command -v "$FORMAT" >/dev/null || { echo "format: $FORMAT not found (Debian package clang-format-14)" >&2; exit 1; }

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.mm')
if [ "${1:-}" = --fix ]; then
    "$FORMAT" -i "${files[@]}"
    exit 0
fi

bad=()
for f in "${files[@]}"; do
    "$FORMAT" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if ((${#bad[@]})); then
    echo "format: ${#bad[@]} of ${#files[@]} files differ from .clang-format (.ci/format.sh --fix rewrites them):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    exit 1
fi
echo "format: ${#files[@]} files follow .clang-format"
