#!/bin/bash
# vesktool's bash completion, sourced as bash-completion would and asked as bash asks it
# (COMP_WORDS, COMP_CWORD). Arguments: the vesktool program, the completion file.
set -u
program="$1"
source "$2" || exit 1
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub" "$work/other"
touch "$work/pc.bic" "$work/pc.utc" "$work/sub.txt"
failures=0

# Completes the words given (the last one is the word being completed); the answers sorted,
# one line.
complete_words() {
    COMP_WORDS=("$program" "$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    _vesktool
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

expect() { # expect NAME WANTED WORDS...: the answers hold every word of WANTED
    local name="$1" wanted="$2"
    shift 2
    local got
    got="$(complete_words "$@")"
    for w in $wanted; do
        if ! grep -qw -- "$w" <<<" $got "; then
            echo "FAIL $name: \"$w\" not among: $got"
            failures=$((failures + 1))
        fi
    done
}

expect_exactly() { # expect_exactly NAME WANTED WORDS...
    local name="$1" wanted="$2"
    shift 2
    local got
    got="$(complete_words "$@")"
    if [[ "$got" != "$wanted" ]]; then
        echo "FAIL $name: \"$got\", wanted \"$wanted\""
        failures=$((failures + 1))
    fi
}

# Commands come from the program's own help, so every command it lists is offered.
expect "every command" "info dump get set write query list extract insert players help version" ""
for c in $("$program" --help | sed -n 's/^  vesktool \([a-z0-9][a-z0-9-]*\).*/\1/p'); do
    expect "command $c from the help" "$c" ""
done
expect_exactly "commands by prefix" "dump" "du"
expect_exactly "program options" "--help --version" "--"
# Options: those of the usage line, the install options, the batch ones.
expect "dump options" "--out-dir -r -j --codepage --root --user --lang --hak --module" dump -
expect "json options" "--to-gff --out-dir -r -j --codepage" json -
expect "write options" "--out-dir -r -j" write -
expect "info options" "--log-level --log --codepage" info --
expect_exactly "query options" "--lists" query -
expect_exactly "log levels" "0 1 2 3" info --log-level ""
# Values: folders after --out-dir, files after --lists, file names elsewhere.
expect_exactly "out-dir takes folders" "$work/other $work/sub" dump --out-dir "$work/"
expect_exactly "lists takes files" "$work/sub $work/sub.txt" query --lists "$work/su"
expect_exactly "file names" "$work/pc.bic $work/pc.utc" info "$work/pc"
expect_exactly "file names after options" "$work/pc.bic $work/pc.utc" dump -r --out-dir "$work/sub" "$work/pc"
expect_exactly "nothing to offer after -j" "" dump -j ""

if ((failures > 0)); then
    echo "$failures completion(s) wrong"
    exit 1
fi
echo "completions as expected"
