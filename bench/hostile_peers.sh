#!/bin/bash
# Time and peak memory of `velquin --configure` and `velquin --diagnose` against hostile peers
# on the loopback: servers that never answer, drip, send 200 MB (with a length and chunked),
# answer 500 with HTML or JSON of the wrong shape; TLS servers with an expired, wrong-host or
# self-signed certificate or one that never answers the handshake; proxies that cannot be
# reached, answer 403 or 407, close in the middle of their answer, and a tinyproxy that is
# given the wrong credentials. A benchmark, not a test: it prints one table row per peer and
# command (wall time, peak resident memory, exit status, the line the user is told).
#
#   bench/hostile_peers.sh VELQUIN PRINTSERVICE_DOUBLE CERT_DIR TRANSLATIONS_DIR [CASE...]
#
# VELQUIN is the app to measure (any build: run it once on the unchanged code for "before");
# PRINTSERVICE_DOUBLE and CERT_DIR come from the same or a newer build (testing/). Every peer
# listens on 127.0.0.1 only. BENCH_COMMANDS="configure diagnose" chooses the commands.
set -u
velquin=$1 double=$2 certs=$3 translations=$4
shift 4
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(silent drip huge-length huge-chunked server-error wrong-shape
    tls-expired tls-wronghost tls-selfsigned tls-silent proxy-unreachable proxy-403 proxy-407
    proxy-closes tinyproxy-credentials)
commands=${BENCH_COMMANDS:-configure diagnose}

work=$(mktemp -d "${TMPDIR:-/tmp}/velquin-hostile.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$work/resources" "$work/home" "$work/root/tmp"
cp -r "$translations" "$work/resources/translations"
cp "$certs/ca.pem" "$work/resources/cacert.pem"
cp "$(dirname "$0")/../app/resources/InitConfig.plist" "$work/resources/"

# Starts a program that prints "listening on URL" and sets $port to the URL's port.
start() {
    local log=$work/peer.$RANDOM
    "$@" >"$log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        port=$(sed -n 's|^listening on [a-z]*://127\.0\.0\.1:\([0-9]*\)/.*|\1|p' "$log")
        [ -n "$port" ] && return 0
        sleep 0.05
    done
    echo "peer did not start: $*" >&2
    cat "$log" >&2
    return 1
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start_tinyproxy() {
    local p
    p=$(free_port)
    cat >"$work/tinyproxy.conf" <<CONF
Port $p
Listen 127.0.0.1
Allow 127.0.0.1
BasicAuth proxyuser right-password
MaxClients 10
LogLevel Error
CONF
    tinyproxy -d -c "$work/tinyproxy.conf" >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && break
        sleep 0.05
    done
    proxy_port=$p
}

store_settings() { # https port use_proxy proxy_port user password
    mkdir -p "$work/home/.config/velquin"
    cat >"$work/home/.config/velquin/com.tamsk.Orbenst.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>ServerName</key><string>127.0.0.1</string>
  <key>ServerPort</key><string>$2</string>
  <key>UseHttps</key><string>$1</string>
  <key>UID</key><string>123456</string>
  <key>UseProxy</key><string>$3</string>
  <key>ProxyIP1</key><string>127</string>
  <key>ProxyIP2</key><string>0</string>
  <key>ProxyIP3</key><string>0</string>
  <key>ProxyIP4</key><string>1</string>
  <key>ProxyPort</key><string>$4</string>
  <key>UserName</key><string>$5</string>
  <key>Password</key><string>$6</string>
</dict>
</plist>
PLIST
}

measure() { # label command...
    local label=$1
    shift
    local out=$work/out err=$work/err timing=$work/time
    env -i PATH="$PATH" HOME="$work/home" VELQUIN_RESOURCES_DIR="$work/resources" \
        VELQUIN_STAGING_DIR="$work/root/tmp/" LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 CUPS_SERVER=127.0.0.1:9 \
        /usr/bin/time -f "%e %M" -o "$timing" "$@" <"$work/stdin" >"$out" 2>"$err"
    local status=$?
    read -r seconds kib < <(tail -1 "$timing")
    local line
    if [ "$label" = configure ]; then
        line=$(grep -v '^ *Command\|^\[' "$err" | grep 'velquin:' | tail -1)
    else
        # The network checks' lines of the report.
        line=$(grep -E '^(FAIL|PASS) +(tcp-connect|tls-handshake|proxy|sign-in-cloud) ' "$out" |
            sed 's/  */ /g' | tr '\n' '|' | sed 's/|$//')
    fi
    printf '| %s | %s | %s s | %s MiB | %s | %s |\n' "$case" "$label" "$seconds" \
        "$((kib / 1024))" "$status" "${line//|/; }"
}

echo "| peer | command | time | peak memory | exit | message |"
echo "|---|---|---|---|---|---|"
for case in "${cases[@]}"; do
    scheme=--no-https https=0 use_proxy=0 proxy_port="" user="" password=""
    : >"$work/stdin"
    case $case in
        silent | drip | huge-length | huge-chunked | server-error | wrong-shape)
            start "$double" --hostile "$case" || continue
            server_port=$port ;;
        tls-expired | tls-wronghost | tls-selfsigned)
            start "$double" --demo --certificate "${case#tls-}" || continue
            server_port=$port scheme=--https https=1 ;;
        tls-silent)
            start "$double" --hostile silent || continue
            server_port=$port scheme=--https https=1 ;;
        proxy-unreachable | proxy-403 | proxy-407 | proxy-closes | tinyproxy-credentials)
            start "$double" --demo || continue
            server_port=$port use_proxy=1 user=proxyuser password=wrong-password
            case $case in
                proxy-unreachable) proxy_port=$(free_port) ;;
                tinyproxy-credentials) start_tinyproxy ;;
                proxy-403) start "$double" --hostile proxy-403 && proxy_port=$port ;;
                proxy-407) start "$double" --hostile proxy-407 && proxy_port=$port ;;
                proxy-closes) start "$double" --hostile proxy-closes && proxy_port=$port ;;
            esac ;;
        *) echo "unknown case $case" >&2; continue ;;
    esac
    proxy_args=(--no-proxy)
    if [ "$use_proxy" = 1 ]; then
        proxy_args=(--proxy "127.0.0.1:$proxy_port" --proxy-user "$user" --proxy-password-stdin)
        echo "$password" >"$work/stdin"
    fi
    for command in $commands; do
        if [ "$command" = configure ]; then
            measure configure "$velquin" --configure --server 127.0.0.1 --port "$server_port" \
                "$scheme" --print-user-id 123456 "${proxy_args[@]}"
        else
            store_settings "$https" "$server_port" "$use_proxy" "$proxy_port" "$user" "$password"
            measure diagnose "$velquin" --diagnose
        fi
    done
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
    pids=()
    rm -f "$work/home/.config/velquin/com.tamsk.Orbenst.plist"
done
