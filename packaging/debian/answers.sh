# The checks of the debconf answers, shared by velquin's config script (which asks again when an
# answer fails) and its postinst (which refuses a preseeded answer that fails: the site file is
# then left as it was). Copied into both scripts when the package is built. POSIX sh.
#
# check_answer QUESTION VALUE: 0 when VALUE is acceptable for QUESTION (an empty answer always
# is: it sets nothing), else 1 with the reason in $reason.

# without_zeros DIGITS: the number without its leading zeros ("0080" -> "80", "000" -> "0"),
# so that shell arithmetic never reads it as octal.
without_zeros() {
    n=$1
    while :; do
        case $n in
            0?*) n=${n#0} ;;
            *) break ;;
        esac
    done
    printf '%s' "$n"
}

# is_number TEXT MAX_DIGITS MIN MAX
is_number() {
    case $1 in
        '' | *[!0-9]*) return 1 ;;
    esac
    [ "${#1}" -le "$2" ] || return 1
    n=$(without_zeros "$1")
    [ "$n" -ge "$3" ] && [ "$n" -le "$4" ]
}

# is_address TEXT: four decimal parts separated by dots, each 0 to 255 with at most 3 digits.
is_address() {
    case $1 in
        *[!0-9.]* | *.*.*.*.* | .* | *. | *..*) return 1 ;;
        *.*.*.*) ;;
        *) return 1 ;;
    esac
    saved_ifs=$IFS
    IFS=.
    # shellcheck disable=SC2086 # split on the dots on purpose; only digits are left to expand
    set -- $1
    IFS=$saved_ifs
    [ "$#" -eq 4 ] || return 1
    for part in "$@"; do
        is_number "$part" 3 0 255 || return 1
    done
}

# is_storable TEXT: valid UTF-8 of XML 1.0's characters without control characters: no byte
# below 0x20, no DEL, no U+FFFE or U+FFFF (iconv already refuses a lone surrogate).
is_storable() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 || return 1
    ! printf '%s' "$1" | LC_ALL=C grep -q "[[:cntrl:]]" || return 1
    ! printf '%s' "$1" | LC_ALL=C grep -q "$(printf '\357\277[\276\277]')"
}

# is_text TEXT: storable, and without quotes or backslashes.
is_text() {
    is_storable "$1" || return 1
    ! printf '%s' "$1" | LC_ALL=C grep -q "[\"'\\\\]"
}

# is_address_and_port TEXT: ADDRESS:PORT.
is_address_and_port() {
    is_address "${1%:*}" && [ "${1%:*}" != "$1" ] && is_number "${1##*:}" 5 1 65535
}

check_answer() {
    reason=
    [ -n "$2" ] || return 0
    case $1 in
        velquin/server)
            is_address "$2" && return 0
            reason="the address must be four numbers from 0 to 255 separated by dots"
            ;;
        velquin/port)
            is_number "$2" 5 1 65535 && return 0
            reason="the port must be a number from 1 to 65535"
            ;;
        velquin/proxy)
            is_address_and_port "$2" && return 0
            reason="the proxy must be an address of four numbers separated by dots, a colon and a port from 1 to 65535"
            ;;
        velquin/local-server)
            is_address_and_port "$2" && return 0
            reason="the local print server must be an address of four numbers separated by dots, a colon and a port from 1 to 65535"
            ;;
        velquin/corp-name | velquin/proxy-user)
            is_storable "$2" && return 0
            reason="the text must be UTF-8 without control characters"
            ;;
        velquin/printer-name)
            is_text "$2" && [ -n "$(printf '%s' "$2" | tr -d ' ')" ] && return 0
            reason="the name must be UTF-8 text with something other than spaces, and without quotes, backslashes or control characters"
            ;;
        *) return 0 ;;
    esac
    return 1
}
