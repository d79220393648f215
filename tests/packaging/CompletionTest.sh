#!/usr/bin/env bash
# The bash completion of wump-render, the Standalone and a checkout's ./wump, driven as bash drives
# it: the words of a command line in COMP_WORDS and COMP_CWORD, the function `complete -p` names
# called as bash calls it, COMPREPLY read back. Every option and command the programs' own --help
# names must be offered, and nothing else in their place; values and file names by what they take.
# The file cases run twice: plain bash, and with bash-completion's helpers loaded where installed.
#   CompletionTest.sh <completion file> <wump-render> <Standalone> <the checkout's wump script>
set -uo pipefail
COMPLETION=$1 RENDER=$2 STANDALONE=$3 SCRIPT=$4
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
cd "$SCRATCH" || exit 1
mkdir sub
touch a.wav B.FLAC c.aiff d.aif e.ogg notes.txt song.mp3 plot.png state.xml

# The candidates for the last word of a command line (a trailing space starts an empty word), sorted,
# on one line; "helpers" first loads bash-completion as an interactive shell would.
offered() {
    local helpers=$1 line=$2
    bash --norc --noprofile -c '
        helpers=$1 completion=$2 line=$3
        if [[ $helpers == helpers ]]; then
            source "'"$BASH_COMPLETION"'" || exit 1
        fi
        source "$completion"
        read -ra COMP_WORDS <<<"$line"
        [[ $line == *" " ]] && COMP_WORDS+=("")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMP_LINE=$line
        COMP_POINT=${#line}
        command=${COMP_WORDS[0]}
        registered=$(complete -p "$command" 2>/dev/null || complete -p "${command##*/}") || exit 1
        function=$(sed -n "s/.* -F \([^ ]*\) .*/\1/p" <<<"$registered")
        COMPREPLY=()
        "$function" "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        printf "%s\n" "${COMPREPLY[@]}"
    ' _ "$helpers" "$COMPLETION" "$line" | sed 's|/$||' | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() {
    local helpers=$1 line=$2 want=$3
    local got
    got=$(offered "$helpers" "$line")
    [ "$got" = "$want" ] || fail "[$helpers] '$line' offers '$got', expected '$want'"
}

sorted() { tr ' ' '\n' | sed '/^$/d' | sort -u | tr '\n' ' ' | sed 's/ $//'; }

# The options an item line of a --help names: "  -o, --output FILE    where..." gives -o and --output.
help_options() {
    "$@" --help | sed -n 's/^  \(-[^ ].*\)$/\1/p' | sed 's/   .*//' | tr ', ' '\n\n' | grep '^-' | sorted
}

# Options and commands, against the programs' own --help.
want=$(help_options "$RENDER")
[ -n "$want" ] || fail "wump-render --help names no option"
expect plain "wump-render -" "$want"
want=$(help_options "$STANDALONE")
[[ " $want " == *" --help "* ]] || fail "the Standalone's --help names no --help: '$want'"
expect plain "wump -" "$want"
# ./wump's commands are its usage's item lines; help, -h and --help are how that text was asked for.
want=$( ("$SCRIPT" --help | sed -n 's/^  \([a-z][a-z]*\) .*/\1/p'; echo help -h --help) | sorted)
[[ " $want " == *" package "* ]] || fail "./wump --help names no package command: '$want'"
expect plain "$SCRIPT " "$want"
expect plain "$SCRIPT d" "$(tr ' ' '\n' <<<"$want" | grep '^d' | sorted)"
want=$(sed -n 's/.*echo "usage: \.ci\/sanitizers\.sh \([^"]*\)".*/\1/p' "$(dirname "$SCRIPT")/.ci/sanitizers.sh" |
    tr -d '[]' | sorted)
[ -n "$want" ] || fail "no usage line in .ci/sanitizers.sh"
expect plain "$SCRIPT sanitize " "$want"
[ -n "$(offered plain "$SCRIPT fuzz ")" ] || fail "./wump fuzz offers no fuzz target"

# Values, and file names by what each option takes: audio to read or write, a picture, any file.
# The installed wump (no slash: found on the PATH) is the Standalone, however the checkout's is named.
cases=(
    "wump-render --bits |16 24 32"
    "wump-render --bits 2|24"
    "wump-render --bypass-from |"
    "wump-render |B.FLAC a.wav c.aiff d.aif e.ogg sub"
    "wump-render -q room.wav -o |B.FLAC a.wav c.aiff d.aif e.ogg sub"
    "wump-render --output a|a.wav"
    "wump-render --plot |plot.png sub"
    "wump-render --automation n|notes.txt"
    "wump-render --state s|song.mp3 state.xml sub"
    "wump |B.FLAC a.wav c.aiff d.aif e.ogg sub"
    "wump --v|--version"
)
helpers=(plain)
if [ -f "$BASH_COMPLETION" ]; then
    helpers+=(helpers)
else
    echo "note: $BASH_COMPLETION not installed, the completion's own file matching alone is tested"
fi
for h in "${helpers[@]}"; do
    for c in "${cases[@]}"; do
        expect "$h" "${c%%|*}" "${c#*|}"
    done
done

if ((failures)); then
    echo "$failures completion case(s) failed"
    exit 1
fi
echo "completion: every option and command offered, values and files as they take them"
