#!/bin/bash
# Places the settings that the setup app has just staged in the system-wide folder
# "/etc/velquin/" and at the user preference file path given as the first argument, then removes
# the staged file. Runs as root through the administrator prompt, and accepts exactly the form
# the app sends:
#
#   CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted
#
# USER_PREFERENCE_FILE is an absolute, normalised path: the user's configuration folder
# ($XDG_CONFIG_HOME, default ~/.config) followed by "/velquin/com.tamsk.Orbenst.plist"; never the
# system-wide copy. STAGED_NAME is the name the save staged under: "com.tamsk.Orbenst.plist."
# followed by 16 lowercase hexadecimal digits; exactly that file is placed.
# The user who asked is PKEXEC_UID under pkexec, else the user running this script.
# The staged file is found without reading the caller's environment, where the app puts it: in
# the user's private runtime folder "/run/user/<uid>/" when that is a folder of the user alone
# (not a link, owned by the user, no access for group or others), else in "/tmp/". It must be a
# regular file (not a link) owned by that user, at most 64 KiB, holding an XML property list. It
# is read with that user's rights only, so it can never bring in a file the user could not read,
# and its bytes are never copied: velquin-rebuild-settings (installed in libexec/velquin beside
# the administrator helper) writes both copies anew from the settings it holds, only known keys
# with storable strings, each locked key (/etc/velquin/managed.d) with its locked value.
#   system-wide copy: owner root, group lp (the CUPS backend's group), mode 0640
#   user copy:        written by the user who asked, owned by that user, mode 0600
# All or nothing: both new files are prepared beside their targets first, then both are renamed
# over them; when anything fails, both targets keep their old content and no temporary file is
# left. A link at a target is replaced, never followed. One run at a time (a lock on the
# system-wide folder); a run that was killed leaves its temporary files, which the next run
# removes before it places both copies, so the two agree again.
#
# Ends with 0 when both copies are in place, else with 1 and a one-line reason on standard error,
# keyed for the app's string table (ScriptLines.bash) (never 126 or 127, which belong to pkexec).
#
# Test hook: VELQUIN_TEST_ROOT, when set, is put in front of "/run/user", "/tmp" and
# "/etc/velquin". It never comes through the administrator helper as the packages ship it,
# which clears it, and the installed velquin-rebuild-settings ignores it.

umask 077
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
export LC_ALL=C

name=com.tamsk.Orbenst.plist
backend_group=lp
max_size=65536

fail() {
    printf 'CopyPlist.sh: %s\n' "$*" >&2
    exit 1
}

shown() {
    printf '%q' "$1"
}

# The keyed lines (keyed, fail_keyed), from beside this script.
here=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")") || fail "[CopyReasonNoFolder] cannot locate myself"
# shellcheck source=ScriptLines.bash
. "$here/ScriptLines.bash" || fail "[CopyReasonNoScriptLines|$here/ScriptLines.bash] cannot read $here/ScriptLines.bash; reinstall the app (apt-get install --reinstall velquin)"

root=${VELQUIN_TEST_ROOT-}
root=${root%/}
[ -z "$root" ] || [[ "$root" == /* ]] || fail_keyed CopyReasonTestRoot -- "VELQUIN_TEST_ROOT is not an absolute path"
system_dir=$root/etc/velquin
system_file=$system_dir/$name

is_user_preference_file() {
    local path=$1
    [[ "$path" == /?*/velquin/$name ]] || return 1
    [[ "$path" != *//* ]] || return 1
    case "$path" in
        */./* | */../*) return 1 ;;
    esac
    [ "$path" != "/etc/velquin/$name" ] && [ "$path" != "$system_file" ]
}

[ "$#" -eq 3 ] ||
    fail_keyed CopyReasonUsage "$#" -- "usage: CopyPlist.sh USER_PREFERENCE_FILE STAGED_NAME -allowUntrusted ($# arguments given)"
target=$1
is_user_preference_file "$target" ||
    fail_keyed CopyReasonPreferenceFile "$(shown "$target")" -- "not an absolute, normalised user preference file path: $(shown "$target")"
staged_name=$2
[[ "$staged_name" =~ ^com\.tamsk\.Orbenst\.plist\.[0-9a-f]{16}$ ]] ||
    fail_keyed CopyReasonStagingName "$(shown "$staged_name")" -- "not a staging name: $(shown "$staged_name")"
[ "$3" = -allowUntrusted ] || fail_keyed CopyReasonLastArgument "$(shown "$3")" -- "the last argument must be -allowUntrusted, not $(shown "$3")"

# The rebuild of the settings, beside the administrator helper.
rebuild=$(readlink -f -- "$here/../../libexec/velquin/velquin-rebuild-settings") && [ -x "$rebuild" ] ||
    fail_keyed CopyReasonNoRebuild -- "velquin-rebuild-settings is missing beside the helper; reinstall the app (apt-get install --reinstall velquin)"

uid=${PKEXEC_UID-}
[ -n "$uid" ] || uid=$(id -u)
[[ "$uid" =~ ^[0-9]+$ ]] || fail_keyed CopyReasonUserNotNumber "$(shown "$uid")" -- "the requesting user id is not a number: $(shown "$uid")"
entry=$(getent passwd "$uid") || fail_keyed CopyReasonNoUser "$uid" -- "no user with id $uid"
IFS=: read -r _ _ _ gid _ <<<"$entry"
[[ "$gid" =~ ^[0-9]+$ ]] || fail_keyed CopyReasonNoGroup "$uid" -- "no group for user id $uid"

# Where the app staged the file: the user's runtime folder when it is the user's alone, else the
# shared temporary folder (the same rule as the app's).
runtime_dir=$root/run/user/$uid
staged=$root/tmp/$staged_name
if [ -d "$runtime_dir" ] && [ ! -L "$runtime_dir" ]; then
    read -r runtime_owner runtime_mode < <(stat -c '%u %a' -- "$runtime_dir") ||
        fail_keyed CopyReasonInspect "$runtime_dir" -- "cannot inspect $runtime_dir"
    if [ "$runtime_owner" = "$uid" ] && (((8#$runtime_mode & 8#077) == 0)); then
        staged=$runtime_dir/$staged_name
    fi
fi

# Runs a command with the rights of the user who asked.
as_user() {
    if [ "$(id -u)" = "$uid" ]; then
        "$@"
    else
        setpriv --reuid="$uid" --regid="$gid" --clear-groups -- "$@"
    fi
}

# Whatever is left at the end of a run that did not finish: temporary files go, and a system
# copy renamed into place before a later step failed is put back. A hang-up or termination (the
# session ending) ends the run the same way; only a kill leaves them, for the next run.
snapshot=""
backup=""
user_tmp=""
restore_system=no
cleanup() {
    if [ "$restore_system" = yes ]; then
        if [ -n "$backup" ]; then
            mv -f -T -- "$backup" "$system_file" && backup=""
        else
            rm -f -- "$system_file"
        fi
    fi
    [ -z "$snapshot" ] || rm -f -- "$snapshot"
    [ -z "$backup" ] || rm -f -- "$backup"
    [ -z "$user_tmp" ] || as_user rm -f -- "$user_tmp"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# 1. The staged file: the user's own regular file, small.
[ ! -L "$staged" ] || fail_keyed CopyReasonLink "$staged" -- "refusing $staged: it is a symbolic link"
[ -f "$staged" ] || fail_keyed CopyReasonNoStaged "$staged" -- "no staged settings file $staged"
owner=$(stat -c %u -- "$staged") || fail_keyed CopyReasonInspect "$staged" -- "cannot inspect $staged"
[ "$owner" = "$uid" ] || fail_keyed CopyReasonStagedOwner "$staged" "$owner" "$uid" -- "refusing $staged: owned by user id $owner, not by the user who asked ($uid)"
size=$(stat -c %s -- "$staged") || fail_keyed CopyReasonInspect "$staged" -- "cannot inspect $staged"
[ "$size" -le "$max_size" ] || fail_keyed CopyReasonStagedSize "$staged" "$size" "$max_size" -- "refusing $staged: $size bytes, more than a settings file holds ($max_size)"

# 2. Prepare the system-wide copy: read the staged file once, as the user (at most one byte more
# than allowed, whatever the file grows to meanwhile), and have it rebuilt into a file of root's
# beside the target.
for dir in "$root/etc" "$system_dir"; do
    [ ! -L "$dir" ] || fail_keyed CopyReasonLink "$dir" -- "refusing $dir: it is a symbolic link"
    if [ ! -d "$dir" ]; then
        install -d -o root -g root -m 0755 -- "$dir" ||
            fail_keyed CopyReasonCreateFolder "$dir" -- "cannot create $dir (the disk is full or the folder is read-only); the settings were not placed"
    fi
done
# One run at a time: the lock is held until the script ends. Then what an earlier run that was
# killed left goes: its temporary files beside both targets (the user's removed as the user).
exec {lock_fd}<"$system_dir" || fail_keyed CopyReasonOpenFolder "$system_dir" -- "cannot open $system_dir"
flock -w 60 "$lock_fd" || fail_keyed CopyReasonLocked -- "another copy of the settings is still running; try again"
leftovers=("$system_dir/.$name".?????? "$system_dir/.$name.old".??????)
for leftover in "${leftovers[@]}"; do
    [ ! -e "$leftover" ] && [ ! -L "$leftover" ] || rm -f -- "$leftover" ||
        fail_keyed CopyReasonLeftover "$leftover" -- "cannot remove $leftover, left by an earlier run"
done
remove_user_leftovers='
dir=$(dirname -- "$1")
[ -d "$dir" ] || exit 0
for leftover in "$dir"/.com.tamsk.Orbenst.plist.??????; do
    [ ! -e "$leftover" ] && [ ! -L "$leftover" ] || rm -f -- "$leftover" || exit 1
done'
as_user /bin/bash -c "$remove_user_leftovers" remove-user-leftovers "$target" ||
    fail_keyed CopyReasonUserLeftovers "$(dirname -- "$target")" -- "cannot remove what an earlier run left in $(dirname -- "$target")"
snapshot=$(mktemp -- "$system_dir/.$name.XXXXXX") ||
    fail_keyed CopyReasonWriteSystem "$system_dir" -- "cannot write in $system_dir (the disk is full or the folder is read-only); the settings were not placed"
# Reading (as the user), rebuilding and writing (as root) fail for different reasons, and say so.
rebuilt=$({
    as_user head -c "$((max_size + 1))" -- "$staged" 2>/dev/null | "$rebuild" 2>&1 >"$snapshot"
    printf '\n%s %s' "${PIPESTATUS[0]}" "${PIPESTATUS[1]}"
})
read -r read_status rebuild_status <<<"${rebuilt##*$'\n'}"
reason=${rebuilt%$'\n'*}
reason=${reason%$'\n'}
reason=${reason##*$'\n'}
reason=${reason#velquin-rebuild-settings: }
# (A failed write is looked at first: the reader may then have ended on a broken pipe.)
[ "$rebuild_status" != 2 ] ||
    fail_keyed CopyReasonWriteSystem "$system_dir" -- "cannot write in $system_dir (the disk is full or the folder is read-only); the settings were not placed"
[ "$read_status" -eq 0 ] || fail_keyed CopyReasonReadStaged "$staged" -- "cannot read $staged as the user who asked"
# The rebuild's refusals, each with the app's text for it.
if [ "$rebuild_status" -ne 0 ]; then
    detail=""
    case "$reason" in
        "refusing the staged file: it is empty") refusal=CopyReasonStagedEmpty ;;
        "refusing the staged file: it holds more than "*) refusal=CopyReasonStagedTooLarge detail=${reason//[^0-9]/} ;;
        "refusing the staged file: it is not an XML property list") refusal=CopyReasonStagedNotPlist ;;
        "refusing the staged file: it nests more than "*) refusal=CopyReasonStagedTooDeep detail=${reason//[^0-9]/} ;;
        "refusing the staged file: it is not an XML property list with a dictionary") refusal=CopyReasonStagedNoDictionary ;;
        "refusing the staged file: its settings cannot be written"*) refusal=CopyReasonStagedUnwritable ;;
        *) refusal=CopyReasonRebuild detail=${reason/#refusing the staged file:/refusing $staged:} ;;
    esac
    fail_keyed "$refusal" "$staged" "$detail" -- "${reason/#refusing the staged file:/refusing $staged:}"
fi
chown "root:$backend_group" -- "$snapshot" || fail_keyed CopyReasonOwner "$system_file" "root:$backend_group" -- "cannot give $system_file to root:$backend_group"
chmod 0640 -- "$snapshot" || fail_keyed CopyReasonMode "$system_file" -- "cannot set the mode of $system_file"

# 3. Prepare the user copy, written by the user who asked from root's copy: it can only land
# where that user may write.
prepare_user_copy='
umask 077
target=$1
dir=$(dirname -- "$target")
mkdir -p -- "$dir" || exit 1
tmp=$(mktemp -- "$dir/.com.tamsk.Orbenst.plist.XXXXXX") || exit 1
if cat >"$tmp" && chmod 0600 -- "$tmp"; then
    printf "%s" "$tmp"
    exit 0
fi
rm -f -- "$tmp"
exit 1'
user_tmp=$(as_user /bin/bash -c "$prepare_user_copy" prepare-user-copy "$target" <"$snapshot") ||
    fail_keyed CopyReasonWriteUser "$(dirname -- "$target")" "$uid" -- "cannot write in $(dirname -- "$target") as user id $uid (the disk is full, the folder is read-only or not the user's); the settings were not placed"

# 4. Rename both. The old system copy is kept under a second name until the user copy is in place.
if [ -e "$system_file" ] || [ -L "$system_file" ]; then
    backup=$(mktemp -u -- "$system_dir/.$name.old.XXXXXX") || fail_keyed CopyReasonNameBackup "$system_dir" -- "cannot name a backup in $system_dir"
    ln -P -T -- "$system_file" "$backup" || fail_keyed CopyReasonKeepOld "$system_file" -- "cannot keep the old $system_file"
fi
mv -f -T -- "$snapshot" "$system_file" || fail_keyed CopyReasonPlace "$system_file" -- "cannot place $system_file"
snapshot=""
restore_system=yes
as_user mv -f -T -- "$user_tmp" "$target" || fail_keyed CopyReasonPlaceUser "$target" "$uid" -- "cannot place $target as user id $uid"
user_tmp=""
restore_system=no
# The old system copy (it may hold an earlier proxy password) goes at once.
[ -z "$backup" ] || { rm -f -- "$backup" && backup=""; }

# 5. The staged file has been placed: it goes, with the password it holds.
as_user rm -f -- "$staged" ||
    printf 'CopyPlist.sh: %s\n' "$(keyed CopyWarningStagedLeft "$staged" -- "placed, but could not remove $staged")" >&2

echo "Placed $system_file and $target"
exit 0
