#!/bin/bash
# Places the staged settings, installs the driver package and sets up the printer queue. Runs as
# root through the administrator prompt, and accepts exactly the form the app sends:
#
#   InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE STAGED_NAME /
#                 -allowUntrusted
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
#   STAGED_NAME           the name the save staged the settings under (see CopyPlist.sh)
#   /                     the install target, exactly
#
# Nothing changes before every precondition holds, each with its own message saying what is
# missing and what to do: the print scheduler answers; the queue name, as CUPS compares names
# (without regard to case), is free or already this driver's (the driver's queue is one on
# quorrel:/ whose PPD names itself as the driver's, the scheduler's make and model; a queue of
# that name with another device URI or another PPD is not this driver's queue and is left
# unchanged); the driver package can be
# installed (not held by the administrator at another version, its dependencies installed or
# installable through apt), and the driver's backend "quorrel" is in the scheduler's ServerBin
# (CUPS refuses the device URI without it; it comes from the print service, not from this app).
# An installation of packages interrupted earlier (dpkg's journal pending, packages unpacked or
# half-configured) is completed first with dpkg --configure -a, a bounded time, with a line
# saying so: apt refuses every installation until then. Then, in this order:
#   1. the settings are placed exactly as the copy script places them (the staged file goes), so
#      what the user entered is kept even if a later step fails, or the backend is missing: then
#      the run ends here, with the settings placed and nothing installed;
#   2. the driver package is installed through apt from the bundled file (its dependencies
#      resolved, the package manager's lock awaited a bounded time, never a half-configured
#      package), unless the same or a newer version is installed and intact; a damaged install
#      of the bundled version is repaired by reinstalling it; it holds the filter and the PPD
#      "share/ppd/korvane/strandle.ppd" under /usr;
#   3. the queue is created with that PPD, enabled and accepting jobs, or, when it is already
#      the driver's, given the description and otherwise kept as the administrator made it (its
#      PPD defaults, enabled or not, accepting or not); it is the last step, so a queue only
#      appears once its driver and its settings are in place.
# A driver left half-installed by an interrupted unpacking is installed again with dpkg from the
# bundled file (apt has no file for it). Progress lines go to standard output as they happen.
# Ends with 0 only when every step succeeded; else with 1, and the last line on standard error
# is the reason, one line for the user: what failed, what is already in place and what to do,
# keyed for the app's string table (ScriptLines.bash) (never 126 or 127, which belong to pkexec).
#
# The queue's description is the printer name with control characters replaced by "_" (a line
# break would become a directive of its own in printers.conf). A queue name longer than CUPS
# allows (127 bytes) is shortened on a character boundary and given a short digest of the full
# name, so that two long names stay two queues; the description keeps the full text.
#
# Test hook: VELQUIN_TEST_ROOT, when set, is the root the package is installed under (apt and
# dpkg with their state, lock and logs there) and is put in front of "/run/user", "/tmp",
# "/etc/velquin" and "/etc/cups"; the scheduler is the one CUPS_SERVER names and its ServerBin
# the one CUPS_SERVERBIN names, as for any CUPS client (pkexec passes neither).

umask 022
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
export LC_ALL=C
export DEBIAN_FRONTEND=noninteractive

driver_uri=quorrel:/
driver_package=strandle
# The NickName of the driver's PPD, which the scheduler reports as a queue's make and model.
driver_model="Korvane Cloud Printer PDF"
name=com.tamsk.Orbenst.plist
max_queue_name=127
# How long the install waits for another package installation (unattended upgrades after boot,
# say) to release the package manager's lock.
lock_wait=300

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

# The keyed lines (keyed, fail_keyed), from beside this script.
here=$(dirname -- "$(readlink -f -- "${BASH_SOURCE[0]}")") ||
    fail "[InstallReasonNoFolder] cannot locate the script's folder"
# shellcheck source=ScriptLines.bash
. "$here/ScriptLines.bash" || fail "[InstallReasonNoScriptLines|$here/ScriptLines.bash] cannot read $here/ScriptLines.bash; reinstall the app (apt-get install --reinstall velquin)"

[ "$#" -eq 8 ] ||
    fail_keyed InstallReasonUsage "$#" -- "usage: InstallPkg.sh RESOURCES PRINTER_NAME quorrel:/ USER_ID USER_PREFERENCE_FILE STAGED_NAME / -allowUntrusted ($# arguments given)"
resources=$1
printer=$2
uri=$3
prefs=$5
staged_name=$6
target=$7

[[ "$resources" == /* ]] || fail_keyed InstallReasonResourcesRelative "$(shown "$resources")" -- "the resources folder is not an absolute path: $(shown "$resources")"
resolved=$(readlink -f -- "$resources") || fail_keyed InstallReasonNoResources "$(shown "$resources")" -- "no resources folder $(shown "$resources")"
[ "$resolved" = "$here" ] || fail_keyed InstallReasonOtherResources "$(shown "$resources")" "$here" -- "$(shown "$resources") is not the resources folder of this script ($here)"
package=$here/StrandleDriver.deb
[ -f "$package" ] || fail_keyed InstallReasonNoPackage "$package" -- "the driver package $package is missing; reinstall the app (apt-get install --reinstall velquin)"
[ -f "$here/CopyPlist.sh" ] || fail_keyed InstallReasonNoCopyScript "$here/CopyPlist.sh" -- "the copy script $here/CopyPlist.sh is missing; reinstall the app (apt-get install --reinstall velquin)"

[ "$uri" = "$driver_uri" ] || fail_keyed InstallReasonDeviceURI "$driver_uri" "$(shown "$uri")" -- "the device URI must be $driver_uri, not $(shown "$uri")"
is_user_preference_file "$prefs" ||
    fail_keyed InstallReasonPreferenceFile "$(shown "$prefs")" -- "not an absolute, normalised user preference file path: $(shown "$prefs")"
[[ "$staged_name" =~ ^com\.tamsk\.Orbenst\.plist\.[0-9a-f]{16}$ ]] ||
    fail_keyed InstallReasonStagingName "$(shown "$staged_name")" -- "not a staging name: $(shown "$staged_name")"
[ "$target" = / ] || fail_keyed InstallReasonTarget "$(shown "$target")" -- "the install target must be /, not $(shown "$target")"
[ "$8" = -allowUntrusted ] || fail_keyed InstallReasonLastArgument "$(shown "$8")" -- "the last argument must be -allowUntrusted, not $(shown "$8")"

root=${VELQUIN_TEST_ROOT-}
root=${root%/}
[ -z "$root" ] || [[ "$root" == /* ]] || fail_keyed InstallReasonTestRoot -- "VELQUIN_TEST_ROOT is not an absolute path"
# Never a package removed to make room, never a question about a changed configuration file.
apt_options=(-q -y --no-install-recommends --no-remove -o Dpkg::Use-Pty=0
    -o "DPkg::Options::=--force-confdef" -o "DPkg::Options::=--force-confold")
dpkg_options=()
if [ -n "$root" ]; then
    # apt and dpkg on the moved root's own package database (where apt's configuration puts it,
    # under the moved root), lock and logs. The moved root has no shell to chroot into: the
    # package's scripts run outside it, with DPKG_ROOT naming it (they then leave the scheduler
    # alone).
    status_file=$(apt-config shell status_file Dir::State::status/f) && eval "$status_file" &&
        [ -n "$status_file" ] || fail_keyed InstallReasonAptConfig -- "cannot ask apt where the package database is"
    apt_options+=(-o "Dir=$root" -o "Dir::State::status=$root$status_file"
        -o "Dir::Etc=$root/etc/apt" -o "Dir::Log=$root/var/log/apt"
        -o "DPkg::Options::=--root=$root" -o "DPkg::Options::=--log=$root/var/log/dpkg.log"
        -o "DPkg::Options::=--force-script-chrootless")
    dpkg_options=(--root="$root")
fi
ppd=$root/usr/share/ppd/korvane/strandle.ppd

# --- What must hold before anything changes ---------------------------------------------------

[ -n "$printer" ] || fail_keyed InstallReasonNoPrinterName -- "no printer name given; nothing was changed"

# The description: the name as given, with control characters mapped as in the queue name.
description=${printer//[[:cntrl:]]/_}

# The queue name: what CUPS refuses or lpstat misreads becomes "_"; a name longer than CUPS
# allows is cut on a character boundary and given a digest of the whole name.
queue=${printer//[[:cntrl:][:space:]\/\\?\'\"#,]/_}
queue=${queue/#-/_}
if [ "${#queue}" -gt "$max_queue_name" ]; then
    digest=$(printf '%s' "$queue" | sha256sum) || fail_keyed InstallReasonShortenName -- "cannot shorten the printer name; nothing was changed"
    digest=${digest:0:8}
    keep=$((max_queue_name - ${#digest} - 1))
    short=${queue:0:keep}
    # Whole UTF-8 characters only: drop a lead byte whose continuation bytes were cut off.
    short=$(printf '%s' "$short" | LC_ALL=C.UTF-8 iconv -c -f UTF-8 -t UTF-8 2>/dev/null) || true
    [ -n "$short" ] || short=${queue:0:keep}
    queue=${short}_$digest
    echo "The printer name is longer than the $max_queue_name bytes CUPS allows in a queue name: the queue is named '$queue' and described by the full name"
fi

command -v lpstat >/dev/null && command -v lpadmin >/dev/null ||
    fail_keyed InstallReasonNoClients -- "the CUPS client programs lpstat and lpadmin are missing: install the package cups-client (apt-get install cups-client) and try again; nothing was changed"
lpstat -r 2>/dev/null | grep -qx "scheduler is running" ||
    fail_keyed InstallReasonNoScheduler -- "the print scheduler (CUPS) does not answer: install the package cups or start it (systemctl start cups) and try again; nothing was changed"

# The make and model the scheduler reports for a queue: its PPD's NickName. The driver's queues
# are those on quorrel:/ whose PPD names itself as the driver's (the driver package's maintainer
# scripts use the same test).
queue_model() {
    local options
    options=$(lpoptions -p "$1" 2>/dev/null) || return 0
    sed -n "s/^.*\(^\| \)printer-make-and-model='\([^']*\)'.*\$/\2/p" <<<"$options"
}

# CUPS compares queue names without regard to case: a queue "office" is the queue "Office".
existing=""
existing_uri=""
while IFS= read -r line; do
    entry=${line#"device for "}
    [ "$entry" != "$line" ] || continue
    stored=${entry%%: *}
    if [ "${stored,,}" = "${queue,,}" ]; then
        existing=$stored
        existing_uri=${entry#"$stored: "}
        break
    fi
done < <(lpstat -v 2>/dev/null)
if [ -n "$existing" ]; then
    [ "$existing_uri" = "$driver_uri" ] ||
        fail_keyed InstallReasonForeignQueue "$existing" "$existing_uri" -- "a printer queue '$existing' already exists with device URI $(shown "$existing_uri"); it is not this driver's queue and is left unchanged: choose another printer name; nothing was changed"
    # On the driver's device URI but with another PPD: an administrator's own queue.
    existing_model=$(queue_model "$existing")
    [ "$existing_model" = "$driver_model" ] ||
        fail_keyed InstallReasonAdminQueue "$existing" "${existing_model:-none}" -- "a printer queue '$existing' already exists on $driver_uri with another PPD ('${existing_model:-none}'); it is not this driver's queue and is left unchanged: choose another printer name; nothing was changed"
    [ "$existing" = "$queue" ] || echo "The printer queue '$existing' is this driver's queue '$queue' as CUPS compares names: it is updated"
    queue=$existing
fi

# The driver's backend, where the scheduler runs its backends: its ServerBin (cups-files.conf).
serverbin=${CUPS_SERVERBIN-}
if [ -z "$serverbin" ]; then
    serverbin=/usr/lib/cups
    if [ -r "$root/etc/cups/cups-files.conf" ]; then
        configured=$(awk 'tolower($1) == "serverbin" && NF >= 2 { dir = $2 } END { print dir }' \
            "$root/etc/cups/cups-files.conf") || configured=
        [ -z "$configured" ] || serverbin=$configured
    fi
fi
backend=$serverbin/backend/${driver_uri%%:*}
backend_missing=no
[ -f "$backend" ] && [ -x "$backend" ] || backend_missing=yes

# An installation interrupted earlier (a crash or power loss while dpkg ran) leaves packages
# unpacked or half-configured and dpkg's journal pending; apt then refuses every installation
# ("dpkg was interrupted"). It is completed first, a bounded time, waiting for the package
# manager's lock as an installation does.
dpkg_change_options=("${dpkg_options[@]}" --force-confdef --force-confold)
[ -z "$root" ] || dpkg_change_options+=(--log="$root/var/log/dpkg.log" --force-script-chrootless)
dpkg_with_lock() {  # dpkg_with_lock ARGUMENTS...: dpkg, bounded, waiting for the lock
    local output status waited=0 said=no
    while :; do
        status=0
        output=$(timeout --kill-after=10 "$lock_wait" dpkg "${dpkg_change_options[@]}" "$@" 2>&1) || status=$?
        if [ "$status" -ne 0 ] && grep -q 'lock' <<<"$output" && grep -q 'locked\|Resource temporarily' <<<"$output" &&
            [ "$waited" -lt "$lock_wait" ]; then
            if [ "$said" = no ]; then
                keyed InstallProgressBusy "$lock_wait" -- "The package manager is busy with another installation: waiting up to $lock_wait seconds for it to finish"
                said=yes
            fi
            sleep 2
            waited=$((waited + 2))
            continue
        fi
        printf '%s\n' "$output"
        return "$status"
    done
}
# Completes an interrupted installation, with a line saying so.
complete_interrupted() {
    local output
    keyed InstallProgressInterrupted "$lock_wait" -- "An earlier installation of packages was interrupted: completing it (dpkg --configure -a, at most $lock_wait seconds)"
    if ! output=$(dpkg_with_lock --configure -a); then
        printf '%s\n' "$output" >&2
        fail_keyed InstallReasonInterrupted -- "an earlier installation of packages was interrupted and could not be completed (dpkg --configure -a failed): repair the package system (dpkg --configure -a, then apt-get -f install) and try again; nothing else was changed"
    fi
    printf '%s\n' "$output"
}
# Interrupted: packages left unpacked, half-configured or awaiting triggers (what dpkg
# --configure -a completes). A journal left pending with nothing else shows when apt refuses to
# install (apt_install below).
pending=$(dpkg-query "${dpkg_options[@]}" -W -f '${db:Status-Abbrev}\n' 2>/dev/null |
    grep -c '^.[UFWt]') || true
if [ "${pending:-0}" -gt 0 ]; then
    complete_interrupted
fi

# The driver package: what is bundled, what is installed, whether the administrator holds it.
bundled=$(dpkg-deb --field "$package" Version) ||
    fail_keyed InstallReasonPackageVersion "$package" -- "cannot read the version of $package; reinstall the app (apt-get install --reinstall velquin); nothing was changed"
installed=$(dpkg-query "${dpkg_options[@]}" -W -f '${db:Status-Abbrev}|${Version}' "$driver_package" 2>/dev/null) ||
    installed=
state=${installed%%|*}
state=${state// /}
version=${installed#*|}
install_mode=install  # install, reinstall or keep
if [ "$state" = ii ] || [ "$state" = hi ]; then
    if dpkg --compare-versions "$version" ge "$bundled"; then
        install_mode=keep
        damage=$(dpkg "${dpkg_options[@]}" --verify "$driver_package" 2>&1) || true
        if [ -n "$damage" ]; then
            if dpkg --compare-versions "$version" eq "$bundled"; then
                install_mode=reinstall
            else
                fail_keyed InstallReasonDamagedNewer "$version" "$bundled" -- "the installed driver $driver_package $version is damaged (files missing or changed) and is newer than the bundled $bundled: reinstall it (apt-get install --reinstall $driver_package) and try again; nothing was changed"
            fi
        fi
    fi
fi
# A package left unpacked or half-configured by an earlier run is installed again in full; one
# left half-installed (its unpacking interrupted) has no file apt can reinstall it from, so
# dpkg installs the bundled file over it.
if [ "$install_mode" = install ] && [ "${state:1:1}" != n ] && [ "${state:1:1}" != c ] &&
    [ -n "$version" ] && dpkg --compare-versions "$version" eq "$bundled"; then
    install_mode=reinstall
    [ "${state:1:1}" != H ] || install_mode=repair
fi
if [ "$install_mode" != keep ] && [ "${state:0:1}" = h ]; then
    fail_keyed InstallReasonHeld "${version:-none}" "$bundled" -- "the driver package $driver_package is held by the administrator at version ${version:-none} (apt-mark hold): the bundled $bundled was not installed; release it (apt-mark unhold $driver_package) or install the driver yourself, and try again; nothing was changed"
fi

# The driver's dependencies: apt must be able to install the bundled package (a simulation
# changes nothing).
if [ "$install_mode" != keep ] && [ "$install_mode" != repair ] && [ "$backend_missing" = no ]; then
    reinstall=()
    [ "$install_mode" = install ] || reinstall=(--reinstall)
    # apt 3.0 writes its package caches even when it only simulates: not here.
    if ! simulated=$(apt-get "${apt_options[@]}" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= \
        --simulate install "${reinstall[@]}" "$package" 2>&1); then
        missing=()
        IFS=, read -r -a needs <<<"$(dpkg-deb --field "$package" Depends)"
        for need in "${needs[@]}"; do
            need=${need%%|*}
            need=${need%%(*}
            need=${need//[[:space:]]/}
            [ -n "$need" ] || continue
            need_state=$(dpkg-query "${dpkg_options[@]}" -W -f '${db:Status-Abbrev}' "$need" 2>/dev/null) || need_state=
            [ "${need_state:0:2}" = ii ] || [ "${need_state:0:2}" = hi ] || missing+=("$need")
        done
        printf '%s\n' "$simulated" >&2
        if [ "${#missing[@]}" -gt 0 ]; then
            fail_keyed InstallReasonDependencies "${missing[*]}" -- "the driver needs ${missing[*]}, which apt cannot install here: install them (apt-get update, then apt-get install ${missing[*]}) and try again; nothing was changed"
        fi
        reason=$(grep '^E: ' <<<"$simulated" | tail -n 1)
        fail_keyed InstallReasonAptRefuses "${reason#E: }" -- "apt cannot install the driver package (${reason#E: }): repair the package system (apt-get -f install) and try again; nothing was changed"
    fi
fi

# --- 1. The settings, placed exactly as the copy script places them ---------------------------

keyed InstallProgressSettings -- "Step 1 of 3: placing the settings"
/bin/bash "$here/CopyPlist.sh" "$prefs" "$staged_name" -allowUntrusted ||
    fail_keyed InstallReasonSettings -- "step 1 of 3, placing the settings, failed; nothing was installed"

if [ "$backend_missing" = yes ]; then
    fail_keyed InstallReasonNoBackend "$backend" -- "the settings are in place, but the print service's CUPS backend quorrel is missing ($backend): install the print service's backend package for CUPS and run the install again; the driver was not installed and no printer queue was set up"
fi

# --- 2. The driver package, through apt -------------------------------------------------------

# Runs apt-get install of the bundled file. When another installation holds the package
# manager's lock, says so once and waits for it a bounded time; apt's own waiting lines are
# left out of the output.
apt_install() {
    local output status=0
    output=$(apt-get "${apt_options[@]}" -o DPkg::Lock::Timeout=0 install "$@" 2>&1) || status=$?
    if [ "$status" -ne 0 ] && grep -q 'dpkg was interrupted' <<<"$output"; then
        complete_interrupted
        status=0
        output=$(apt-get "${apt_options[@]}" -o DPkg::Lock::Timeout=0 install "$@" 2>&1) || status=$?
    fi
    if [ "$status" -ne 0 ] && grep -q 'Could not get lock' <<<"$output"; then
        holder=$(grep -o 'held by process [0-9]* ([^)]*)' <<<"$output" | head -n 1)
        keyed InstallProgressBusy "$lock_wait" -- "The package manager is busy with another installation${holder:+ (${holder#held by })}: waiting up to $lock_wait seconds for it to finish"
        status=0
        output=$(apt-get "${apt_options[@]}" -o "DPkg::Lock::Timeout=$lock_wait" install "$@" 2>&1) || status=$?
        output=$(printf '%s\n' "$output" | tr '\r' '\n' | grep -v '^Waiting for cache lock')
        if [ "$status" -ne 0 ] && grep -q 'Could not get lock' <<<"$output"; then
            printf '%s\n' "$output" >&2
            fail_keyed InstallReasonBusy "$lock_wait" -- "step 2 of 3: the package manager stayed busy with another installation for $lock_wait seconds: try again once it has finished; the settings are in place, no printer queue was set up"
        fi
    fi
    if [ "$status" -ne 0 ]; then
        printf '%s\n' "$output" >&2
        local reason
        reason=$(grep '^E: ' <<<"$output" | tail -n 1)
        if [ -n "$reason" ]; then
            fail_keyed InstallReasonDriverCause "${reason#E: }" -- "step 2 of 3, installing the driver package, failed (${reason#E: }); the settings are in place, no printer queue was set up"
        fi
        fail_keyed InstallReasonDriver -- "step 2 of 3, installing the driver package, failed; the settings are in place, no printer queue was set up"
    fi
    printf '%s\n' "$output"
}

keyed InstallProgressDriver -- "Step 2 of 3: installing the driver package"
case "$install_mode" in
    keep)
        echo "The driver $driver_package $version is installed; the bundled $bundled is not needed"
        ;;
    reinstall)
        keyed InstallProgressReinstall "$version" -- "The driver $driver_package $version is damaged or not completely installed: installing it again"
        apt_install --reinstall "$package"
        ;;
    install)
        apt_install "$package"
        ;;
    repair)
        keyed InstallProgressReinstall "$version" -- "The driver $driver_package $version was left half-installed by an interrupted installation: installing it again"
        if ! output=$(dpkg_with_lock --install "$package"); then
            printf '%s\n' "$output" >&2
            fail_keyed InstallReasonRepair -- "step 2 of 3, installing the driver package again over its half-installed copy, failed; the settings are in place, no printer queue was set up"
        fi
        printf '%s\n' "$output"
        ;;
esac
after=$(dpkg-query "${dpkg_options[@]}" -W -f '${db:Status-Abbrev}' "$driver_package" 2>/dev/null) || after=
[ "${after:1:1}" = i ] ||
    fail_keyed InstallReasonNotConfigured "$(shown "$after")" -- "step 2 of 3: the driver package $driver_package is not configured after apt ($(shown "$after")): repair it (apt-get -f install) and try again; the settings are in place, no printer queue was set up"
[ -f "$ppd" ] ||
    fail_keyed InstallReasonNoPPD "$ppd" -- "step 2 of 3: the driver package did not install $ppd: reinstall it (apt-get install --reinstall $driver_package) and try again; the settings are in place, no printer queue was set up"

# --- 3. The queue, enabled and accepting jobs -------------------------------------------------

keyed InstallProgressQueue "$queue" -- "Step 3 of 3: setting up the printer queue '$queue'"
# An existing queue of the driver keeps what the administrator made of it: its PPD with their
# defaults, whether it is enabled and accepts jobs; only its description follows the name given.
if [ -n "$existing" ]; then
    queue_command=(lpadmin -p "$queue" -D "$description")
else
    queue_command=(lpadmin -p "$queue" -D "$description" -v "$driver_uri" -P "$ppd" -E)
fi
if ! output=$("${queue_command[@]}" 2>&1); then
    printf '%s\n' "$output" >&2
    fail_keyed InstallReasonQueue "$queue" "$driver_uri" "${output//$'\n'/ }" -- "step 3 of 3, setting up the printer queue '$queue' with device URI $driver_uri, failed (${output//$'\n'/ }); the settings and the driver are in place"
fi
device=$(lpstat -v "$queue" 2>/dev/null) && [ "$device" = "device for $queue: $driver_uri" ] ||
    fail_keyed InstallReasonQueueURI "$queue" "$driver_uri" -- "step 3 of 3: the printer queue '$queue' does not use $driver_uri after lpadmin; the settings and the driver are in place"
if [ -n "$existing" ]; then
    keyed InstallDoneUpdated "$queue" -- "Updated the printer queue '$queue'"
else
    keyed InstallDoneCreated "$queue" -- "Set up the printer queue '$queue'"
fi

exit 0
