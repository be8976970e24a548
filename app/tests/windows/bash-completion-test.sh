#!/bin/bash
# The package's bash completion for velquin, with or without the bash-completion helpers:
# the commands, the options of --configure and --diagnose, file names after --from.
set -u
completion=$1
# shellcheck source=/dev/null
source "$completion"
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
touch "$folder/settings.plist"
failed=0

# complete WORDS... : the words offered for the last one
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _velquin
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' '
}

expect() {
    local want=$1
    shift
    local got
    got=$(complete_words "$@")
    if [ "$got" != "$want" ]; then
        echo "FAIL: '$*' gives '$got', not '$want'"
        failed=1
    fi
}

expect '--configure --diagnose --help --version ' velquin ''
expect '--diagnose ' velquin --di
expect '--json ' velquin --diagnose ''
expect '--print-user-id --print-user-id-file --print-user-id-stdin --printer-name --proxy --proxy-password-file --proxy-password-stdin --proxy-user ' \
    velquin --configure --pr
expect '--system ' velquin --configure --sy
expect '--local-server --local-server-https --lock ' velquin --configure --lo
expect ' ' velquin --configure --system --corp-name ''  # a value: nothing offered
expect ' ' velquin --configure --server ''  # a value: nothing offered
expect "$folder/settings.plist " velquin --configure --from "$folder/se"
expect "$folder/settings.plist " velquin --configure --print-user-id-file "$folder/se"
complete -p velquin >/dev/null || { echo "FAIL: no completion registered"; failed=1; }
[ "$failed" = 0 ] && echo "bash completion: all cases pass"
exit "$failed"
