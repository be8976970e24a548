#!/bin/bash
# Places the settings that the setup app has just staged, "/tmp/com.tamsk.Orbenst.plist", in the
# system-wide folder "/Library/Preferences/" and at the user preference file path given as the
# first argument. Runs as root through the administrator prompt:
#
#   CopyPlist.sh USER_PREFERENCE_FILE [-allowUntrusted]
#
# The user who asked is PKEXEC_UID under pkexec, else the user running this script.
# The staged file must be a regular file (not a link) owned by that user. It is read with that
# user's rights only, so it can never bring in a file the user could not read.
#   system-wide copy: owner root, group lp (the CUPS backend's group), mode 0640
#   user copy:        written by the user who asked, owned by that user, mode 0600
# Both are replaced whole (written beside the target, then renamed over it), and a link at a
# target is replaced, never followed.
#
# Ends with 0 when both copies are in place, else with 1 and a message on standard error
# (never 126 or 127, which belong to pkexec).
#
# Test hook: VELQUIN_TEST_ROOT, when set, is put in front of "/tmp" and "/Library/Preferences".

umask 077
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
export LC_ALL=C

name=com.tamsk.Orbenst.plist
backend_group=lp
root=${VELQUIN_TEST_ROOT-}
root=${root%/}
staged=$root/tmp/$name
system_dir=$root/Library/Preferences

fail() {
    printf 'CopyPlist.sh: %s\n' "$*" >&2
    exit 1
}

[ "$#" -ge 1 ] || fail "usage: CopyPlist.sh USER_PREFERENCE_FILE [-allowUntrusted]"
target=$1
case "$target" in
    /*) ;;
    *) fail "the user preference file path is not absolute: '$target'" ;;
esac

uid=${PKEXEC_UID-}
[ -n "$uid" ] || uid=$(id -u)
[[ "$uid" =~ ^[0-9]+$ ]] || fail "the requesting user id is not a number: '$uid'"
entry=$(getent passwd "$uid") || fail "no user with id $uid"
IFS=: read -r _ _ _ gid _ <<<"$entry"
[[ "$gid" =~ ^[0-9]+$ ]] || fail "no group for user id $uid"

# Runs a command with the rights of the user who asked.
as_user() {
    if [ "$(id -u)" = "$uid" ]; then
        "$@"
    else
        setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
    fi
}

[ ! -L "$staged" ] || fail "refusing $staged: it is a symbolic link"
[ -f "$staged" ] || fail "no staged settings file $staged"
owner=$(stat -c %u -- "$staged") || fail "cannot inspect $staged"
[ "$owner" = "$uid" ] || fail "refusing $staged: owned by user id $owner, not by the user who asked ($uid)"

# System-wide copy.
for dir in "$root/Library" "$system_dir"; do
    [ ! -L "$dir" ] || fail "refusing $dir: it is a symbolic link"
    if [ ! -d "$dir" ]; then
        install -d -o root -g root -m 0755 -- "$dir" || fail "cannot create $dir"
    fi
done
system_tmp=$(mktemp -- "$system_dir/.$name.XXXXXX") || fail "cannot write in $system_dir"
trap 'rm -f -- "$system_tmp"' EXIT
as_user cat -- "$staged" >"$system_tmp" || fail "cannot read $staged as the user who asked"
chown "root:$backend_group" -- "$system_tmp" || fail "cannot give $system_dir/$name to root:$backend_group"
chmod 0640 -- "$system_tmp" || fail "cannot set the mode of $system_dir/$name"
mv -f -T -- "$system_tmp" "$system_dir/$name" || fail "cannot place $system_dir/$name"

# User copy, written by the user who asked: it can only land where that user may write.
place_as_user='
umask 077
staged=$1 target=$2
dir=$(dirname -- "$target")
mkdir -p -- "$dir" || exit 1
tmp=$(mktemp -- "$dir/.com.tamsk.Orbenst.plist.XXXXXX") || exit 1
if cat -- "$staged" >"$tmp" && chmod 0600 -- "$tmp" && mv -f -T -- "$tmp" "$target"; then
    exit 0
fi
rm -f -- "$tmp"
exit 1'
as_user /bin/bash -c "$place_as_user" place-user-copy "$staged" "$target" ||
    fail "cannot place $target as user id $uid"

echo "Placed $system_dir/$name and $target"
exit 0
