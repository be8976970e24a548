#!/usr/bin/env bash
# Start-up and memory of Velquin against a minimal Qt Widgets program, on a virtual display of
# its own. Run through the build target bench_app (see README.md):
#
#   app_bench.sh APP MINIMAL FIRST_PAINT CONTROL_LIBRARY PRINT_SERVICE_DOUBLE RESOURCES
#
# In each of BENCH_RUNS rounds (default 10), the minimal program and the app are started in
# turns; for each the milliseconds from exec to its first painted window and its RSS once the
# window stands are taken. Then, in BENCH_QR_RUNS rounds (default 3), the app opens its
# preferences window and the QR sign-in window against the print-service double on 127.0.0.1,
# and the main process's RSS, the number of processes and their RSS and PSS are taken with the
# QR window open and in the 5 seconds after it closed.
set -euo pipefail

app=$1 minimal=$2 first_paint=$3 control=$4 double=$5 resources=$6
runs=${BENCH_RUNS:-10}
qr_runs=${BENCH_QR_RUNS:-3}
settle=${BENCH_SETTLE_SECONDS:-1.5}
qr_seconds=${BENCH_QR_SECONDS:-8}

work=$(mktemp -d)
xvfb_pid="" double_pid=""
cleanup() {
  for pid in $double_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# A virtual display of its own, so that the only windows on it are the measured program's.
Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "app_bench: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(head -n1 "$work/display")
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# The app's own folders: a home without settings, resources whose defaults name the double.
"$double" --demo --qr-delay-ms 600000 >"$work/double.log" 2>&1 &
double_pid=$!
url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^listening on \(http[^ ]*\).*/\1/p' "$work/double.log")
  [ -n "$url" ] && break
  sleep 0.05
done
[ -n "$url" ] || { echo "app_bench: the print-service double did not start" >&2; exit 1; }
port=${url##*:}
port=${port%%/*}
export HOME=$work/home VELQUIN_RESOURCES_DIR=$work/resources VELQUIN_STAGING_DIR=$work/tmp
unset XDG_CONFIG_HOME
mkdir -p "$HOME" "$VELQUIN_RESOURCES_DIR" "$VELQUIN_STAGING_DIR"
cp -R "$resources/." "$VELQUIN_RESOURCES_DIR/"
cat >"$VELQUIN_RESOURCES_DIR/InitConfig.plist" <<PLIST
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>ServerName</key>
	<string>127.0.0.1</string>
	<key>ServerPort</key>
	<string>$port</string>
	<key>UseHttps</key>
	<string>0</string>
	<key>UseProxy</key>
	<string>0</string>
	<key>CorpName</key>
	<string>bench</string>
</dict>
</plist>
PLIST
# The web engine's sandbox refuses to run as root; the benchmark's own run as root turns it
# off explicitly (a user's app never does).
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
pss_kb() { awk '/^Pss:/ { print $2 }' "/proc/$1/smaps_rollup" 2>/dev/null || echo 0; }
# The process and every process below it, one pid a line.
tree_pids() {
  local pids=$1 all=$1 next
  while [ -n "$pids" ]; do
    next=""
    for pid in $pids; do
      next+=" $(cat /proc/"$pid"/task/*/children 2>/dev/null | tr '\n' ' ')"
    done
    pids=$(echo $next)
    [ -n "$pids" ] && all+=" $pids"
  done
  echo $all | tr ' ' '\n'
}
# The processes that the app's helpers started (the web engine's zygotes, children of the app,
# fork the processes that draw pages).
page_helpers() {
  local direct
  direct=$(cat /proc/"$1"/task/*/children 2>/dev/null | wc -w)
  echo $(($(tree_pids "$1" | wc -l) - 1 - direct))
}
tree_sum() {  # FIELD(rss|pss) PID
  local total=0 pid
  for pid in $(tree_pids "$2"); do
    total=$((total + $("${1}_kb" "$pid")))
  done
  echo "$total"
}
mb() { awk -v kb="$1" 'BEGIN { printf "%.1f", kb / 1024 }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
range() { sort -g | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print lo "-" hi }'; }

# Starts PROGRAM under first-paint; sets paint_ms and pid once its window is painted.
start_painted() {
  local out=$work/paint.$RANDOM
  mkfifo "$out"
  "$first_paint" "$@" 2>>"$work/programs.log" >"$out" &
  runner=$!
  read -r paint_ms pid <"$out" || { echo "app_bench: $1 drew no window" >&2; tail "$work/programs.log" >&2; exit 1; }
  rm -f "$out"
}
stop_program() {
  kill "$runner" 2>/dev/null || true
  wait "$runner" 2>/dev/null || true
}

echo "app_bench: $runs alternating rounds on display $DISPLAY (minimal program, then the app)"
: >"$work/rounds"
for round in $(seq 0 "$runs"); do
  for who in minimal app; do
    if [ "$who" = minimal ]; then start_painted "$minimal"; else start_painted "$app"; fi
    sleep "$settle"
    rss=$(rss_kb "$pid")
    stop_program
    # Round 0 warms the file cache and is not counted.
    [ "$round" -gt 0 ] && echo "$round $who $paint_ms $rss" >>"$work/rounds"
  done
done

echo "app_bench: $qr_runs rounds with the QR sign-in window"
: >"$work/qr"
for round in $(seq 1 "$qr_runs"); do
  fifo=$work/control
  rm -f "$fifo"
  mkfifo "$fifo"
  exec {control_fd}<>"$fifo"
  start_painted env LD_PRELOAD="$control" VELQUIN_BENCH_CONTROL="$fifo" "$app"
  sleep "$settle"
  before=$(rss_kb "$pid")
  echo preferences >&"$control_fd"
  sleep 1
  echo qr >&"$control_fd"
  sleep "$qr_seconds"
  open_rss=$(rss_kb "$pid")
  open_count=$(tree_pids "$pid" | wc -l)
  open_pages=$(page_helpers "$pid")
  open_tree_rss=$(tree_sum rss "$pid")
  open_tree_pss=$(tree_sum pss "$pid")
  start=$(date +%s%N)
  echo close-qr >&"$control_fd"
  sleep 0.5
  echo close-preferences >&"$control_fd"
  gone_ms=none pages_gone_ms=none
  for _ in $(seq 50); do
    if [ "$pages_gone_ms" = none ] && [ "$(page_helpers "$pid")" -eq 0 ]; then
      pages_gone_ms=$((($(date +%s%N) - start) / 1000000))
    fi
    if [ "$(tree_pids "$pid" | wc -l)" -eq 1 ]; then
      gone_ms=$((($(date +%s%N) - start) / 1000000))
      break
    fi
    sleep 0.1
  done
  sleep 1
  after_rss=$(rss_kb "$pid")
  after_count=$(tree_pids "$pid" | wc -l)
  # Once more, as a user who signs in again: what the second opening leaves behind.
  echo preferences >&"$control_fd"
  sleep 1
  echo qr >&"$control_fd"
  sleep "$qr_seconds"
  echo close-qr >&"$control_fd"
  sleep 0.5
  echo close-preferences >&"$control_fd"
  sleep 3
  again_rss=$(rss_kb "$pid")
  stop_program
  exec {control_fd}>&-
  echo "$round $before $open_rss $open_count $open_pages $open_tree_rss $open_tree_pss $pages_gone_ms $gone_ms $after_rss $after_count $again_rss" >>"$work/qr"
done

column() { awk -v who="$1" -v field="$2" '$2 == who { print $field }' "$work/rounds"; }
m_paint=$(column minimal 3 | median) a_paint=$(column app 3 | median)
m_rss=$(column minimal 4 | median) a_rss=$(column app 4 | median)
ratios=$(awk '$2 == "minimal" { m[$1] = $3 } $2 == "app" { a[$1] = $3 } END { for (r in a) print a[r] / m[r] }' "$work/rounds")
echo
echo "First painted window (ms from exec), medians of $runs alternating rounds [range]:"
printf '  minimal program  %7.1f  [%s]\n' "$m_paint" "$(column minimal 3 | range)"
printf '  app              %7.1f  [%s]\n' "$a_paint" "$(column app 3 | range)"
printf '  app / minimal    %7.2f  (median of the rounds'"'"' ratios %.2f) target <= 1.3\n' \
  "$(awk -v a="$a_paint" -v m="$m_paint" 'BEGIN { print a / m }')" "$(echo "$ratios" | median)"
echo "RSS with the first window (MB), medians:"
printf '  minimal program  %7s\n  app              %7s\n' "$(mb "$m_rss")" "$(mb "$a_rss")"
printf '  app / minimal    %7.2f  target <= 2\n' "$(awk -v a="$a_rss" -v m="$m_rss" 'BEGIN { print a / m }')"
echo "QR sign-in window (MB; each round: before it opened, open, after it closed):"
printf '  %-5s %7s %7s %5s %5s %8s %8s %11s %11s %7s %5s %12s %9s\n' round before open procs pages \
  "tree RSS" "tree PSS" "pages gone" "all gone" after procs "after-before" "2nd after"
while read -r round before open_rss open_count open_pages open_tree_rss open_tree_pss pages_gone_ms gone_ms after_rss after_count again_rss; do
  printf '  %-5s %7s %7s %5s %5s %8s %8s %11s %11s %7s %5s %12s %9s\n' "$round" "$(mb "$before")" \
    "$(mb "$open_rss")" "$open_count" "$open_pages" "$(mb "$open_tree_rss")" "$(mb "$open_tree_pss")" \
    "$([ "$pages_gone_ms" = none ] && echo 'not in 5 s' || echo "${pages_gone_ms} ms")" \
    "$([ "$gone_ms" = none ] && echo 'not in 5 s' || echo "${gone_ms} ms")" \
    "$(mb "$after_rss")" "$after_count" "$(mb $((after_rss - before)))" "$(mb "$again_rss")"
done <"$work/qr"
echo "  procs: the app and every process below it; pages: those the web engine's helpers started;"
echo "  2nd after: the main process's RSS after the windows were opened and closed a second time"
echo "  targets: no helper process within 5 s of the close, after-before <= 30 MB"
