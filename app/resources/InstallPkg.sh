#!/bin/bash
# Installs the driver package, sets up the printer queue and places the staged settings. Runs as
# root through the administrator prompt:
#
#   InstallPkg.sh RESOURCES PRINTER_NAME DEVICE_URI USER_ID USER_PREFERENCE_FILE TARGET [-allowUntrusted]
#
#   RESOURCES             the app's resources folder; must be the folder of this script, which
#                         holds the driver package "StrandleDriver.deb"
#   PRINTER_NAME          the queue's description as given; the queue's name is the same text
#                         with each character that CUPS refuses in a queue name (blanks, control
#                         characters, / \ ? ' " #) replaced by "_"
#   DEVICE_URI            the queue's device URI ("quorrel:/")
#   USER_ID               not used: the user who asked is PKEXEC_UID (see CopyPlist.sh)
#   USER_PREFERENCE_FILE  where the user's copy of the settings goes (see CopyPlist.sh)
#   TARGET                the root the package is installed under, "/"
#
# The driver package installs the filter and the PPD "share/ppd/korvane/strandle.ppd" under
# /usr; the queue gets that PPD. Ends with 0 only when the package is installed, the queue
# exists and accepts jobs, and the settings are in place; else with 1 and a message on standard
# error (never 126 or 127, which belong to pkexec).
#
# Test hook: VELQUIN_TEST_ROOT, when set, is put in front of TARGET, "/tmp" and
# "/Library/Preferences"; the scheduler is the one CUPS_SERVER names, as for any CUPS client.

umask 022
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
export LC_ALL=C

fail() {
    printf 'InstallPkg.sh: %s\n' "$*" >&2
    exit 1
}

[ "$#" -ge 6 ] ||
    fail "usage: InstallPkg.sh RESOURCES PRINTER_NAME DEVICE_URI USER_ID USER_PREFERENCE_FILE TARGET [-allowUntrusted]"
resources=$1
printer=$2
uri=$3
prefs=$5
target=$6

here=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")") || fail "cannot locate the script's folder"
resolved=$(readlink -f -- "$resources") || fail "no resources folder '$resources'"
[ "$resolved" = "$here" ] || fail "'$resources' is not the resources folder of this script ($here)"
package=$here/StrandleDriver.deb
[ -f "$package" ] || fail "the driver package $package is missing"

case "$target" in
    /*) ;;
    *) fail "the install target is not an absolute path: '$target'" ;;
esac
root=${VELQUIN_TEST_ROOT-}
root=${root%/}
install_root=$root$target

[ -n "$printer" ] || fail "no printer name given"
queue=${printer//[[:cntrl:][:space:]\/\\?\'\"#]/_}
[ "${#queue}" -le 127 ] || fail "the printer name is longer than 127 bytes"
[ -n "$uri" ] || fail "no device URI given"

# 1. The driver package.
if ! output=$(dpkg --root="$install_root" --install -- "$package" 2>&1); then
    printf '%s\n' "$output" >&2
    fail "installing the driver package $package failed"
fi
printf '%s\n' "$output"
ppd=${install_root%/}/usr/share/ppd/korvane/strandle.ppd
[ -f "$ppd" ] || fail "the driver package did not install $ppd"

# 2. The queue, enabled and accepting jobs. lpadmin refuses a device URI whose backend is
# missing (for "quorrel:/", the quorrel backend).
if ! output=$(lpadmin -p "$queue" -D "$printer" -v "$uri" -P "$ppd" -E 2>&1); then
    printf '%s\n' "$output" >&2
    fail "creating the printer queue '$queue' with device URI '$uri' failed"
fi
lpstat -p "$queue" >/dev/null 2>&1 || fail "the printer queue '$queue' does not exist after lpadmin"
echo "Created the printer queue '$queue'"

# 3. The settings, placed exactly as the copy script places them.
/bin/bash "$here/CopyPlist.sh" "$prefs" || fail "placing the settings failed"

exit 0
