# The keyed lines of the install and copy scripts, sourced by both from the folder they are in
# (the app's resources folder, root's own once installed): "[KEY|VALUE|...] TEXT", the key naming
# the app's text for the line, the values filling its %1, %2...; the English TEXT stands for the
# whole line wherever the key is unknown (and in logs). A value holding "|" or "]" leaves the
# line without its key. The sourcing script defines fail, which writes its reason and ends it.

#   keyed KEY [VALUE...] -- TEXT
keyed() {
    local key=$1 value values=""
    shift
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        value=$1
        shift
        case "$value" in
            *'|'* | *']'*) key="" ;;
        esac
        values+="|$value"
    done
    shift
    if [ -n "$key" ]; then
        printf '[%s%s] %s\n' "$key" "$values" "$*"
    else
        printf '%s\n' "$*"
    fi
}

# fail_keyed KEY [VALUE...] -- TEXT: fail with a keyed reason.
fail_keyed() {
    fail "$(keyed "$@")"
}
