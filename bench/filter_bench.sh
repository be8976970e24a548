#!/usr/bin/env bash
# Throughput and peak memory of the Strandle filter on a large generated document.
# Usage: bench/filter_bench.sh FILTER PPD
# Settings from the environment: BENCH_SIZE_MIB (size of the large document, default 1024,
# at least 512), BENCH_RUNS (hyperfine runs per command, default 10), BENCH_SMALL_RUNS (rounds
# of the small-job pair, default 20), BENCH_ONLY=startup (only the small-job pair), TMPDIR
# (where the documents are generated; they are deleted at the end).
set -euo pipefail

filter=${1:?usage: filter_bench.sh FILTER PPD}
ppd=${2:?usage: filter_bench.sh FILTER PPD}
size_mib=${BENCH_SIZE_MIB:-1024}
runs=${BENCH_RUNS:-10}
small_runs=${BENCH_SMALL_RUNS:-20}
only=${BENCH_ONLY:-}
gziptoany=/usr/lib/cups/filter/gziptoany
if [ "$size_mib" -lt 512 ]; then
  echo "BENCH_SIZE_MIB must be at least 512" >&2
  exit 2
fi
for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps installs it)" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/strandle-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A PDF header followed by random bytes: the filter copies the document without looking at it.
make_document() { # file size-in-bytes
  { printf '%%PDF-1.7\n'; head -c "$(($2 - 9))" /dev/urandom; } > "$1"
}
echo "== generating documents in $work"
make_document "$work/job100k.pdf" $((100 << 10))
if [ "$only" != startup ]; then
  make_document "$work/small.pdf" $((1 << 20))
  make_document "$work/large.pdf" $((size_mib << 20))
fi

# A job as the scheduler starts it: the driver's PPD, options that switch on user
# authentication and mark copy and duplex commands, no device URI (no reporter).
export PPD="$ppd" SOFTWARE="CUPS/2.4" LANG=C LC_ALL=C
unset DEVICE_URI
options="com.korvane.printsettings.UserAuth.EnableUserAuth=True KVAuthLoginPassword=Custom.bench Collate=False Duplex=DuplexNoTumble"
q() { printf '%q' "$1"; }
filter_cmd="$(q "$filter") 1 bench Benchmark 1 $(q "$options")"

# The fixed cost of a job: a 100 KB document through the filter and through CUPS's own
# pass-through filter gziptoany (which loads libcups and copies the document), run in turns and
# timed without a process of its own (EPOCHREALTIME), after three warm-up rounds.
startup_pair() {
  if [ ! -x "$gziptoany" ]; then
    echo "no $gziptoany: the small-job pair needs the cups-filters' pass-through filter" >&2
    return 1
  fi
  local doc=$work/job100k.pdf i t0 t1 t2
  : >"$work/gzip.txt"
  : >"$work/strandle.txt"
  for i in $(seq $((small_runs + 3))); do
    t0=$EPOCHREALTIME
    "$gziptoany" 1 bench Benchmark 1 "$options" "$doc" >/dev/null 2>&1
    t1=$EPOCHREALTIME
    "$filter" 1 bench Benchmark 1 "$options" "$doc" >/dev/null 2>&1
    t2=$EPOCHREALTIME
    if [ "$i" -gt 3 ]; then
      echo "$t0 $t1" | awk '{ printf "%.3f\n", ($2 - $1) * 1000 }' >>"$work/gzip.txt"
      echo "$t1 $t2" | awk '{ printf "%.3f\n", ($2 - $1) * 1000 }' >>"$work/strandle.txt"
    fi
  done
  median() { sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  local g s
  g=$(median "$work/gzip.txt")
  s=$(median "$work/strandle.txt")
  startup_summary=$(awk -v g="$g" -v s="$s" -v n="$small_runs" \
    'BEGIN { printf "100 KB job, medians of %d alternating runs: gziptoany %.1f ms, strandle %.1f ms, strandle / gziptoany %.2f", n, g, s, s / g }')
  echo "$startup_summary"
}

if [ "$only" = startup ]; then
  echo
  echo "== start-up: a 100 KB job, gziptoany and strandle alternating (${small_runs} rounds)"
  startup_pair
  exit
fi

echo
echo "== throughput: ${size_mib} MiB, read from a pipe and written to a pipe (as behind another filter)"
hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$work/pipe.csv" \
  -n cat "cat $(q "$work/large.pdf") | cat | cat >/dev/null" \
  -n strandle "cat $(q "$work/large.pdf") | $filter_cmd | cat >/dev/null"

echo
echo "== throughput: ${size_mib} MiB, read from the file named on the command line, written to a pipe"
hyperfine --style basic --warmup 1 --runs "$runs" --export-csv "$work/file.csv" \
  -n cat "cat $(q "$work/large.pdf") | cat >/dev/null" \
  -n strandle "$filter_cmd $(q "$work/large.pdf") | cat >/dev/null"

echo
echo "== throughput: ${size_mib} MiB, file to pipe, cat and strandle alternating (${runs} rounds)"
# hyperfine runs one command's rounds after the other's; alternating them spreads the load of a
# busy machine evenly over both.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
cat_total=0
filter_total=0
for _ in $(seq "$runs"); do
  start=$(now_ms)
  cat "$work/large.pdf" | cat >/dev/null
  middle=$(now_ms)
  "$filter" 1 bench Benchmark 1 "$options" "$work/large.pdf" | cat >/dev/null
  end=$(now_ms)
  cat_total=$((cat_total + middle - start))
  filter_total=$((filter_total + end - middle))
done
alternating=$(awk -v c="$cat_total" -v f="$filter_total" -v n="$runs" \
  'BEGIN { printf "cat %.0f ms, strandle %.0f ms per run; throughput ratio %.3f", c / n, f / n, c / f }')
echo "$alternating"

# hyperfine's CSV: command,mean,stddev,median,user,system,min,max
summary() { # csv label
  awk -F, -v size="$size_mib" -v label="$2" '
    NR > 1 { median[$1] = $4; mean[$1] = $2; cpu[$1] = $5 + $6; fastest[$1] = $7 }
    END {
      printf "%s: cat %.0f MiB/s, strandle %.0f MiB/s (medians)\n", label,
        size / median["cat"], size / median["strandle"]
      printf "  throughput ratio cat time / strandle time: %.3f by median, %.3f by mean, %.3f by fastest run\n",
        median["cat"] / median["strandle"], mean["cat"] / mean["strandle"],
        fastest["cat"] / fastest["strandle"]
      printf "  CPU ratio (user + system of the pipeline) cat / strandle: %.3f\n", cpu["cat"] / cpu["strandle"]
    }' "$1"
}

peak_kib() { # file [args...]: peak resident memory of the command, its output into a pipe
  local report="$work/time.txt"
  "/usr/bin/time" -v -o "$report" "$@" | cat >/dev/null
  awk -F': ' '/Maximum resident set size/ { print $2 }' "$report"
}

echo
echo "== peak resident memory (KiB), /usr/bin/time -v"
small_filter=$(peak_kib "$filter" 1 bench Benchmark 1 "$options" "$work/small.pdf")
large_filter=$(peak_kib "$filter" 1 bench Benchmark 1 "$options" "$work/large.pdf")
small_cat=$(peak_kib cat "$work/small.pdf")
large_cat=$(peak_kib cat "$work/large.pdf")
printf 'strandle: 1 MiB document %s KiB, %s MiB document %s KiB\n' "$small_filter" "$size_mib" "$large_filter"
printf 'cat:      1 MiB document %s KiB, %s MiB document %s KiB\n' "$small_cat" "$size_mib" "$large_cat"

echo
echo "== start-up of the filter (empty document), which every job pays once"
hyperfine --style basic --warmup 3 --runs "$runs" --export-csv "$work/empty.csv" \
  -n strandle "$filter_cmd /dev/null"

echo
echo "== start-up: a 100 KB job, gziptoany and strandle alternating (${small_runs} rounds)"
startup_summary="(not measured)"
startup_pair || true

echo
echo "== summary"
summary "$work/pipe.csv" "pipe to pipe"
summary "$work/file.csv" "file to pipe"
echo "file to pipe, alternating: $alternating"
awk -F, 'NR > 1 { printf "start-up: %.1f ms by median\n", $4 * 1000 }' "$work/empty.csv"
echo "start-up pair: $startup_summary"
