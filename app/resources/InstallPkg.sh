#!/bin/bash
# Places the staged settings, installs the driver package and sets up the printer queue. Runs as
# root through the administrator prompt, and accepts exactly the form the app sends:
#
#   InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE / -allowUntrusted
#
#   RESOURCES             the app's resources folder; must be the folder of this script, which
#                         holds the driver package "StrandleDriver.deb"
#   PRINTER_NAME          the queue's description as given; the queue's name is the same text
#                         with each character that CUPS refuses in a queue name or that lpstat
#                         reads as a list separator or an option (blanks, control characters,
#                         / \ ? ' " # , and a leading -) replaced by "_"
#   quorrel:/             the device URI of the driver's backend, exactly
#   USER_ID               not used: the user who asked is PKEXEC_UID (see CopyPlist.sh)
#   USER_PREFERENCE_FILE  where the user's copy of the settings goes (see CopyPlist.sh)
#   /                     the install target, exactly
#
# Every argument and the printer queue are checked before anything changes: a queue of that name
# that exists with another device URI is not this driver's queue and is left unchanged. Then, in
# this order:
#   1. the settings are placed exactly as the copy script places them (the staged file goes), so
#      what the user entered is kept even if a later step fails;
#   2. the driver package is installed, unless the same or a newer version of it is installed
#      already (through apt); it holds the filter and the PPD "share/ppd/korvane/strandle.ppd"
#      under /usr;
#   3. the queue is created, or updated when it already uses quorrel:/, with that PPD, enabled
#      and accepting jobs; it is the last step, so a queue only appears once its driver and its
#      settings are in place.
# Ends with 0 only when all three steps succeeded; else with 1 and a message on standard error
# naming the step that failed (never 126 or 127, which belong to pkexec).
#
# Test hook: VELQUIN_TEST_ROOT, when set, is the root the package is installed under (dpkg
# --root, with dpkg's log moved there too) and is put in front of "/run/user", "/tmp" and
# "/etc/velquin"; the scheduler is the one CUPS_SERVER names, as for any CUPS client.

umask 022
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
export LC_ALL=C

driver_uri=quorrel:/
name=com.tamsk.Orbenst.plist

fail() {
    printf 'InstallPkg.sh: %s\n' "$*" >&2
    exit 1
}

shown() {
    printf '%q' "$1"
}

# The form CopyPlist.sh accepts (it checks again, against the system-wide copy under a moved root
# too).
is_user_preference_file() {
    local path=$1
    [[ "$path" == /?*/velquin/$name ]] || return 1
    [[ "$path" != *//* ]] || return 1
    case "$path" in
        */./* | */../*) return 1 ;;
    esac
    [ "$path" != "/etc/velquin/$name" ]
}

[ "$#" -eq 7 ] ||
    fail "usage: InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE / -allowUntrusted ($# arguments given)"
resources=$1
printer=$2
uri=$3
prefs=$5
target=$6

here=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")") || fail "cannot locate the script's folder"
[[ "$resources" == /* ]] || fail "the resources folder is not an absolute path: $(shown "$resources")"
resolved=$(readlink -f -- "$resources") || fail "no resources folder $(shown "$resources")"
[ "$resolved" = "$here" ] || fail "$(shown "$resources") is not the resources folder of this script ($here)"
package=$here/StrandleDriver.deb
[ -f "$package" ] || fail "the driver package $package is missing"
[ -f "$here/CopyPlist.sh" ] || fail "the copy script $here/CopyPlist.sh is missing"

[ "$uri" = "$driver_uri" ] || fail "the device URI must be $driver_uri, not $(shown "$uri")"
is_user_preference_file "$prefs" ||
    fail "not an absolute, normalised user preference file path: $(shown "$prefs")"
[ "$target" = / ] || fail "the install target must be /, not $(shown "$target")"
[ "$7" = -allowUntrusted ] || fail "the last argument must be -allowUntrusted, not $(shown "$7")"

root=${VELQUIN_TEST_ROOT-}
root=${root%/}
[ -z "$root" ] || [[ "$root" == /* ]] || fail "VELQUIN_TEST_ROOT is not an absolute path"
dpkg_options=()
query_options=()
if [ -n "$root" ]; then
    dpkg_options=(--root="$root" --log="$root/var/log/dpkg.log")
    query_options=(--root="$root")
fi
ppd=$root/usr/share/ppd/korvane/strandle.ppd

[ -n "$printer" ] || fail "no printer name given"
queue=${printer//[[:cntrl:][:space:]\/\\?\'\"#,]/_}
queue=${queue/#-/_}
[ "${#queue}" -le 127 ] || fail "the printer name is longer than 127 bytes"

# The scheduler must answer, and a queue of that name must be absent or this driver's.
lpstat -r 2>/dev/null | grep -qx "scheduler is running" || fail "the printing system does not answer"
if device=$(lpstat -v "$queue" 2>/dev/null); then
    current=${device#"device for $queue: "}
    [ "$current" != "$device" ] || fail "cannot read the device URI of the printer queue '$queue'"
    [ "$current" = "$driver_uri" ] ||
        fail "a printer queue '$queue' already exists with device URI $(shown "$current"); it is not this driver's queue and is left unchanged"
fi

# 1. The settings, placed exactly as the copy script places them.
/bin/bash "$here/CopyPlist.sh" "$prefs" -allowUntrusted ||
    fail "step 1 of 3, placing the settings, failed; nothing was installed"

# 2. The driver package.
[ -z "$root" ] || mkdir -p -- "$root/var/log" ||
    fail "step 2 of 3: cannot create $root/var/log; the settings are in place, no queue was set up"
# A driver of the same or a newer version installed through apt stays as it is.
bundled=$(dpkg-deb --field "$package" Version) ||
    fail "step 2 of 3: cannot read the version of $package; the settings are in place, no queue was set up"
installed=$(dpkg-query "${query_options[@]}" -W -f '${db:Status-Abbrev}|${Version}' strandle 2>/dev/null) ||
    installed=
state=${installed%%|*}
version=${installed#*|}
if [ "${state// /}" = ii ] && dpkg --compare-versions "$version" ge "$bundled"; then
    echo "The driver strandle $version is installed; the bundled $bundled is not needed"
elif ! output=$(dpkg "${dpkg_options[@]}" --install -- "$package" 2>&1); then
    printf '%s\n' "$output" >&2
    fail "step 2 of 3, installing the driver package $package, failed; the settings are in place, no queue was set up"
else
    printf '%s\n' "$output"
fi
[ -f "$ppd" ] || fail "step 2 of 3: the driver package did not install $ppd"

# 3. The queue, enabled and accepting jobs. lpadmin refuses a device URI whose backend is
# missing (for "quorrel:/", the quorrel backend).
if ! output=$(lpadmin -p "$queue" -D "$printer" -v "$driver_uri" -P "$ppd" -E 2>&1); then
    printf '%s\n' "$output" >&2
    fail "step 3 of 3, setting up the printer queue '$queue' with device URI $driver_uri, failed; the settings and the driver are in place"
fi
device=$(lpstat -v "$queue" 2>/dev/null) && [ "$device" = "device for $queue: $driver_uri" ] ||
    fail "step 3 of 3: the printer queue '$queue' does not use $driver_uri after lpadmin"
echo "Set up the printer queue '$queue'"

exit 0
