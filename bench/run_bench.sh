#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Benchmark of quarvel on large JAM areas, against reading the same .JHR and
# .JDX bytes with cat; the standard run and the run with --deep. Then the
# same for Squish areas, against cat of their .SQD and .SQI (the texts are
# in .SQD, so cat reads them too).
#
# Prerequisites: a Release build in build/ of the source tree, made with
#   cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && ninja -C build
# (it gives build/quarvel and build/make_corpus); GNU time at /usr/bin/time;
# bash, awk, date with %N; about 1.3 GB free where the corpus goes (the
# texts are sparse files unless QUARVEL_BENCH_REAL_TEXTS=1, then about 6 GB).
#
# Usage: bench/run_bench.sh [--quick] [CORPUS_DIR]
#   CORPUS_DIR, or $QUARVEL_BENCH_DIR, defaults to /tmp/quarvel-bench. A corpus
#   generated there before with the same parameters is reused.
#   --quick                 smaller cases: 20 areas of 16000, one area of 10 000
#                           and 100 000 messages
#   --squish-only           the Squish rows alone
#   QUARVEL_BENCH_MODE      how the many-area case is run: "areafile" (one
#                           quarvel reading areafile.kv), "loop" (one quarvel
#                           per base path) or "auto" (default: areafile when
#                           this quarvel reads area files, else loop)
#   QUARVEL_BENCH_RUNS      timed runs per measurement, the best counts (3)
#   QUARVEL_BENCH_BINARY    the program to measure (default build/quarvel)
#
# The --fix rows mend copies of the cases whose ActiveMsgs are made wrong
# (the texts stay where they are, linked): the many-area case against cp of
# its .JHR and .JDX (goal: within 3x), and the largest area for its peak RSS.
#
# Every timing is taken with a warm cache (everything is read once first),
# and each run of quarvel follows a run of cat over the same files, so that
# the two are timed at the same moments of the machine.
# quarvel runs with --plain, stdout to /dev/null, in a scratch directory that
# receives its QUARVEL.LOG. The many-area --deep row uses up to four helper
# threads that check the next areas ahead of their turn, one fewer than the
# CPUs the script may run on: pinned to one CPU (taskset -c N) it runs
# without any, on two with one, on five (taskset -c N-M) with all four. The
# one large area is checked on one thread. The goals of the --deep row are
# those of the CPUs the script runs on: 2.5x cat on one, 1.5x on more.
set -u

here=$(cd "$(dirname "$0")/.." && pwd)
quick=0
squish_only=0
corpus=${QUARVEL_BENCH_DIR:-/tmp/quarvel-bench}
for arg in "$@"; do
  case "$arg" in
    --quick) quick=1 ;;
    --squish-only) squish_only=1 ;;
    -h|--help) sed -n '2,33p' "$0"; exit 0 ;;
    -*) echo "run_bench.sh: unknown option $arg" >&2; exit 2 ;;
    *) corpus=$arg ;;
  esac
done
mode=${QUARVEL_BENCH_MODE:-auto}
runs=${QUARVEL_BENCH_RUNS:-3}
quarvel=${QUARVEL_BENCH_BINARY:-$here/build/quarvel}
make_corpus=$here/build/make_corpus
sparse=--sparse-texts
[ "${QUARVEL_BENCH_REAL_TEXTS:-0}" = 1 ] && sparse=

for tool in "$quarvel" "$make_corpus" /usr/bin/time; do
  [ -x "$tool" ] || { echo "run_bench.sh: $tool is missing (see the prerequisites at the top)" >&2; exit 2; }
done
if ! grep -q 'CMAKE_BUILD_TYPE:STRING=Release' "$here/build/CMakeCache.txt" 2>/dev/null; then
  echo "run_bench.sh: warning: build/ is not a Release build; the figures will not be representative" >&2
fi

mkdir -p "$corpus" || exit 2
corpus=$(cd "$corpus" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quarvel-bench-run.XXXXXX") || exit 2
trap 'rm -rf "$scratch"' EXIT
# quarvel runs here, so its QUARVEL.LOG (and the areafile.kv it reads) stay here.
cd "$scratch" || exit 2

# make_case NAME AREAS MESSAGES: generates (or reuses) $corpus/NAME. The
# last word of the parameters names the corpus layout: a corpus written by an
# older make_corpus (v1: no REPLYcrc, no .JLR) is made again.
make_case() {
  local dir=$corpus/$1 params="$2 $3 42 $sparse v2"
  if [ "$(cat "$dir/.params" 2>/dev/null)" != "$params" ]; then
    rm -rf "$dir"
    echo "generating $1: $2 area(s) of $3 messages ..." >&2
    "$make_corpus" $sparse "$dir" "$2" "$3" 42 >&2 || exit 1
    echo "$params" > "$dir/.params"
  fi
}

# make_squish_case NAME AREAS MESSAGES: the same for Squish areas.
make_squish_case() {
  local dir=$corpus/$1 params="$2 $3 42 squish v1"
  if [ "$(cat "$dir/.params" 2>/dev/null)" != "$params" ]; then
    rm -rf "$dir"
    echo "generating $1: $2 Squish area(s) of $3 messages ..." >&2
    "$make_corpus" --squish "$dir" "$2" "$3" 42 >&2 || exit 1
    echo "$params" > "$dir/.params"
  fi
}

# Wall clock in nanoseconds (microsecond resolution) without starting a process.
now_ns() { local t=${EPOCHREALTIME/[.,]/}; echo $(( 10#$t * 1000 )); }

# The .JHR and .JDX files of a case (of a Squish case, .SQD and .SQI), one a
# line.
index_and_header_files() {
  if [ -e "$(head -n1 "$1/areas.lst").SQD" ]; then
    sed -e 's/$/.SQD/' "$1/areas.lst"
    sed -e 's/$/.SQI/' "$1/areas.lst"
    return
  fi
  sed -e 's/$/.JHR/' "$1/areas.lst"
  sed -e 's/$/.JDX/' "$1/areas.lst"
}

# run_quarvel HOW DIR [OPTIONS...]: one run in the scratch directory.
#   HOW = single (quarvel OPTIONS BASEPATH), areafile (quarvel OPTIONS with
#   areafile.kv in the cwd), scan (quarvel OPTIONS --scan=DIR) or loop (one
#   quarvel per line of areas.lst).
# Sets last_ns, last_rss (KiB) and last_rc; stdout goes to $quarvel_out
# (default /dev/null).
run_quarvel() {
  local how=$1 dir=$2 start end base out=${quarvel_out:-/dev/null}
  shift 2
  base=$(head -n1 "$dir/areas.lst")
  rm -f "$scratch/QUARVEL.LOG"
  case "$how" in
    single)
      start=$(now_ns)
      /usr/bin/time -f %M -o "$scratch/rss" "$quarvel" --plain "$@" "$base" > "$out"
      last_rc=$?; end=$(now_ns) ;;
    areafile)
      cp "$dir/areafile.kv" "$scratch/areafile.kv"
      start=$(now_ns)
      /usr/bin/time -f %M -o "$scratch/rss" "$quarvel" --plain "$@" > "$out"
      last_rc=$?; end=$(now_ns)
      rm -f "$scratch/areafile.kv" ;;
    scan)
      start=$(now_ns)
      /usr/bin/time -f %M -o "$scratch/rss" "$quarvel" --plain "$@" --scan="$dir" > "$out"
      last_rc=$?; end=$(now_ns) ;;
    loop)
      start=$(now_ns)
      /usr/bin/time -f %M -o "$scratch/rss" bash -c '
          q=$1; list=$2; shift 2; rc=0
          while IFS= read -r base; do "$q" --plain "$@" "$base" || rc=$?; done < "$list"
          exit $rc' loop "$quarvel" "$dir/areas.lst" "$@" > "$out"
      last_rc=$?; end=$(now_ns) ;;
  esac
  last_ns=$(( end - start ))
  last_rss=$(tail -n1 "$scratch/rss")
}

# time_quarvel HOW DIR [OPTIONS...]: a warm-up run that must be clean, then
# the best of $runs. Sets q_seconds and q_rss (KiB, the largest seen), and
# q_cat_seconds: each timed run follows a timed cat of DIR's .JHR and .JDX
# (.SQD and .SQI), the best of which it is. Taken turn about, both are
# measured at the same moments: the speed of a shared machine drifts within
# seconds by more than the ratios are to tell (the reading of the files in
# cat, bound by the memory, more than the check).
time_quarvel() {
  local how=$1 dir=$2 best= cat_best= rss=0 start end t
  local -a files
  mapfile -t files < <(index_and_header_files "$dir")
  quarvel_out=$scratch/out run_quarvel "$@"
  if [ "$last_rc" -ne 0 ]; then
    echo "run_bench.sh: quarvel ended with code $last_rc on $dir ($how):" >&2
    tail -n 12 "$scratch/out" >&2
    exit 1
  fi
  cat "${files[@]}" > /dev/null
  for ((i = 0; i < runs; i++)); do
    # Through /usr/bin/time as well, so that both sides pay the same start-up.
    start=$(now_ns); /usr/bin/time -f %M -o "$scratch/rss.cat" cat "${files[@]}" > /dev/null; end=$(now_ns)
    t=$(( end - start ))
    if [ -z "$cat_best" ] || [ "$t" -lt "$cat_best" ]; then cat_best=$t; fi
    run_quarvel "$@"
    if [ -z "$best" ] || [ "$last_ns" -lt "$best" ]; then best=$last_ns; fi
    if [ "$last_rss" -gt "$rss" ]; then rss=$last_rss; fi
  done
  q_seconds=$(awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }')
  q_cat_seconds=$(awk -v ns="$cat_best" 'BEGIN { printf "%.4f", ns / 1e9 }')
  q_rss=$rss
}


if [ "$quick" = 1 ]; then
  many_areas=20; singles="10000 100000"
else
  many_areas=200; singles="10000 100000 1000000"
fi
largest=${singles##* }
report() {  # NAME QUARVEL_S CAT_S RSS_KIB HEADERS
  awk -v name="$1" -v q="$2" -v c="$3" -v rss="$4" -v h="$5" 'BEGIN {
    ratio = (c > 0) ? q / c : 0
    per = (h > 0) ? q * 1e9 / h : 0
    printf "%-34s %10.4f %10.4f %7.2f %6.1f MiB %9.1f\n", name, q, c, ratio, rss / 1024, per
  }'
}

if [ "$squish_only" = 0 ]; then
many=many_${many_areas}x16000
make_case "$many" "$many_areas" 16000
make_case empty 1 0
for n in $singles; do make_case "single_$n" 1 "$n"; done

if [ "$mode" = auto ]; then
  quarvel_out=$scratch/out run_quarvel areafile "$corpus/$many"
  if grep -q 'no areafile found' "$scratch/out"; then mode=loop; else mode=areafile; fi
fi

printf '\n%-34s %10s %10s %7s %10s %9s\n' "case" "quarvel s" "cat s" "ratio" "peak RSS" "ns/header"

time_quarvel "$mode" "$corpus/$many"
many_q=$q_seconds many_cat=$q_cat_seconds
report "$many_areas x 16000 ($mode)" "$q_seconds" "$q_cat_seconds" "$q_rss" $((many_areas * 16000))
time_quarvel "$mode" "$corpus/$many" --deep
many_deep_q=$q_seconds many_deep_cat=$q_cat_seconds
report "$many_areas x 16000 ($mode, --deep)" "$q_seconds" "$q_cat_seconds" "$q_rss" $((many_areas * 16000))

# The same run writing the JSON report: its cost over the plain run.
time_quarvel "$mode" "$corpus/$many" --report="$scratch/report.json"
report "$many_areas x 16000 --report" "$q_seconds" "$q_cat_seconds" "$q_rss" $((many_areas * 16000))
awk -v r="$q_seconds" -v p="$many_q" 'BEGIN { printf "%-34s %+9.1f%%\n", "  --report over the plain run", (r / p - 1) * 100 }'

time_quarvel single "$corpus/empty" --max-messages=0
startup_s=$q_seconds
report "1 x 0 (start-up)" "$q_seconds" 0 "$q_rss" 0

declare -A per_header seconds_of rss_of
for n in $singles; do
  time_quarvel single "$corpus/single_$n" --max-messages=0
  report "1 x $n (--max-messages=0)" "$q_seconds" "$q_cat_seconds" "$q_rss" "$n"
  per_header[$n]=$(awk -v q="$q_seconds" -v n="$n" 'BEGIN { printf "%.1f", q * 1e9 / n }')
  seconds_of[$n]=$q_seconds
  rss_of[$n]=$q_rss
done
time_quarvel single "$corpus/single_$largest" --max-messages=0 --deep
deep_rss=$q_rss
report "1 x $largest (--max-messages=0 --deep)" "$q_seconds" "$q_cat_seconds" "$q_rss" "$largest"

# The raw time per header of a small area is mostly process start-up; the
# cost of each further header is the difference between two sizes divided by
# the difference in headers, which start-up does not enter.
echo
echo "time per header (raw: whole run / headers; marginal: between two sizes):"
prev=
declare -A marginal
for n in $singles; do
  if [ -n "$prev" ]; then
    marginal[$n]=$(awk -v a="${seconds_of[$prev]}" -v b="${seconds_of[$n]}" -v p="$prev" -v n="$n" \
                   'BEGIN { printf "%.1f", (b - a) * 1e9 / (n - p) }')
    printf '  %8s headers: raw %7s ns   marginal %s..%s: %7s ns\n' "$n" "${per_header[$n]}" "$prev" "$n" "${marginal[$n]}"
  else
    printf '  %8s headers: raw %7s ns\n' "$n" "${per_header[$n]}"
  fi
  prev=$n
done

# damaged_copy SRC DST: DST gets SRC's .JHR and .JDX with ActiveMsgs set
# wrong, a link to each .JDT, and areas.lst naming the copies.
damaged_copy() {
  local src=$1 dst=$2 base rel
  rm -rf "$dst"; mkdir -p "$dst"
  : > "$dst/areas.lst"
  while IFS= read -r base; do
    rel=${base#"$src"/}
    mkdir -p "$dst/$(dirname "$rel")"
    cp "$base.JHR" "$base.JDX" "$dst/$(dirname "$rel")/"
    ln -s "$base.JDT" "$dst/$rel.JDT"
    printf '\377\377\377\177' | dd of="$dst/$rel.JHR" bs=1 seek=12 conv=notrunc status=none
    echo "$dst/$rel" >> "$dst/areas.lst"
  done < "$src/areas.lst"
}

# time_fix SRC [OPTIONS...]: the best of $runs fixes of fresh damaged copies
# of SRC (the copies are made outside the timing), every base path on one
# command line. Sets q_seconds and q_rss.
time_fix() {
  local src=$1 best= rss=0 start end
  shift
  local -a bases
  for ((i = 0; i < runs; i++)); do
    damaged_copy "$src" "$scratch/fix"
    mapfile -t bases < "$scratch/fix/areas.lst"
    cat "$scratch"/fix/*.JHR "$scratch"/fix/*.JDX "$scratch"/fix/*/*.JHR "$scratch"/fix/*/*.JDX > /dev/null 2>&1
    start=$(now_ns)
    /usr/bin/time -f %M -o "$scratch/rss" "$quarvel" --plain --no-log --fix "$@" "${bases[@]}" > "$scratch/out"
    last_rc=$?; end=$(now_ns)
    if [ "$last_rc" -ne 0 ] || ! grep -q "^Areas fixed    : ${#bases[@]}$" "$scratch/out"; then
      echo "run_bench.sh: the fix of $src ended with code $last_rc:" >&2
      tail -n 12 "$scratch/out" >&2
      exit 1
    fi
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
    last_rss=$(tail -n1 "$scratch/rss")
    if [ "$last_rss" -gt "$rss" ]; then rss=$last_rss; fi
  done
  rm -rf "$scratch/fix"
  q_seconds=$(awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }')
  q_rss=$rss
}

# time_cp DIR: best wall time of cp of the case's .JHR and .JDX files.
time_cp() {
  local dir=$1 best= start end t
  local -a files
  mapfile -t files < <(index_and_header_files "$dir")
  for ((i = 0; i < runs; i++)); do
    rm -rf "$scratch/cp"; mkdir -p "$scratch/cp"
    cat "${files[@]}" > /dev/null
    start=$(now_ns); /usr/bin/time -f %M -o "$scratch/rss.cp" cp --backup=numbered "${files[@]}" "$scratch/cp/"; end=$(now_ns)
    t=$(( end - start ))
    if [ -z "$best" ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  rm -rf "$scratch/cp"
  awk -v ns="$best" 'BEGIN { printf "%.4f", ns / 1e9 }'
}

echo
printf '%-34s %10s %10s %7s %10s\n' "--fix case" "quarvel s" "cp s" "ratio" "peak RSS"
time_fix "$corpus/$many"
fix_q=$q_seconds
fix_cp=$(time_cp "$corpus/$many")
report "$many_areas x 16000 --fix" "$q_seconds" "$fix_cp" "$q_rss" $((many_areas * 16000))
time_fix "$corpus/single_$largest" --max-messages=0
fix_rss=$q_rss
report "1 x $largest --fix" "$q_seconds" "$(time_cp "$corpus/single_$largest")" "$q_rss" "$largest"

echo
echo "goals:"
cpus=$(nproc)
awk -v q="$many_q" -v c="$many_cat" -v a="$many_areas" 'BEGIN {
  r = q / c; printf "  %d x 16000 within 1.25x cat:           %.2fx  %s\n", a, r, r <= 1.25 ? "met" : "MISSED" }'
awk -v q="$many_deep_q" -v c="$many_deep_cat" -v a="$many_areas" -v cpus="$cpus" 'BEGIN {
  r = q / c; g = cpus == 1 ? 2.5 : 1.5
  printf "  %d x 16000 --deep on %d CPU(s) within %.1fx cat: %.2fx  %s\n", a, cpus, g, r, r <= g ? "met" : "MISSED" }'
set -- $singles
if [ $# -ge 3 ]; then
  awk -v a="${marginal[$2]}" -v b="${marginal[$3]}" -v f="$1" -v m="$2" -v l="$3" 'BEGIN {
    d = (a > 0) ? (b - a) / a : 0
    printf "  marginal ns/header, %s..%s vs %s..%s, within 25%%:  %+.0f%%  %s\n", m, l, f, m, d * 100,
           (a > 0 && d <= 0.25 && d >= -0.25) ? "met" : "MISSED" }'
fi
if [ -n "${rss_of[1000000]:-}" ]; then
  awk -v k="${rss_of[1000000]}" 'BEGIN {
    printf "  peak RSS at 1 000 000 within 64 MiB:  %.1f MiB  %s\n", k / 1024, k <= 65536 ? "met" : "MISSED" }'
  awk -v k="$deep_rss" 'BEGIN {
    printf "  peak RSS at 1 000 000 --deep within 64 MiB:  %.1f MiB  %s\n", k / 1024, k <= 65536 ? "met" : "MISSED" }'
fi
awk -v q="$fix_q" -v c="$fix_cp" -v a="$many_areas" 'BEGIN {
  r = q / c; printf "  %d x 16000 --fix within 3x cp:          %.2fx  %s\n", a, r, r <= 3 ? "met" : "MISSED" }'
if [ "$largest" = 1000000 ]; then
  awk -v k="$fix_rss" 'BEGIN {
    printf "  peak RSS at 1 000 000 --fix within 128 MiB:  %.1f MiB  %s\n", k / 1024, k <= 131072 ? "met" : "MISSED" }'
fi
echo "(corpus in $corpus; many-area case run as: $mode)"
fi

# Squish areas: the many-area case found with --scan, the single ones given
# as base paths (Squish, since only their .SQD exists).
many_squish=squish_${many_areas}x16000
make_squish_case "$many_squish" "$many_areas" 16000
for n in $singles; do make_squish_case "squish_single_$n" 1 "$n"; done
echo
echo "Squish (against cat of .SQD and .SQI):"
printf '%-34s %10s %10s %7s %10s %9s\n' "case" "quarvel s" "cat s" "ratio" "peak RSS" "ns/frame"
time_quarvel scan "$corpus/$many_squish"
sq_q=$q_seconds sq_cat=$q_cat_seconds
report "$many_areas x 16000 Squish (scan)" "$q_seconds" "$q_cat_seconds" "$q_rss" $((many_areas * 16000))
time_quarvel scan "$corpus/$many_squish" --deep
sq_deep_q=$q_seconds sq_deep_cat=$q_cat_seconds
report "$many_areas x 16000 Squish (--deep)" "$q_seconds" "$q_cat_seconds" "$q_rss" $((many_areas * 16000))
declare -A sq_seconds sq_rss
for n in $singles; do
  time_quarvel single "$corpus/squish_single_$n" --max-messages=0
  report "1 x $n Squish" "$q_seconds" "$q_cat_seconds" "$q_rss" "$n"
  sq_seconds[$n]=$q_seconds
  sq_rss[$n]=$q_rss
done
time_quarvel single "$corpus/squish_single_$largest" --max-messages=0 --deep
sq_deep_rss=$q_rss
report "1 x $largest Squish (--deep)" "$q_seconds" "$q_cat_seconds" "$q_rss" "$largest"
echo
echo "Squish goals:"
awk -v q="$sq_q" -v c="$sq_cat" -v a="$many_areas" 'BEGIN {
  r = q / c; printf "  %d x 16000 within 1.5x cat:            %.2fx  %s\n", a, r, r <= 1.5 ? "met" : "MISSED" }'
awk -v q="$sq_deep_q" -v c="$sq_deep_cat" -v a="$many_areas" 'BEGIN {
  r = q / c; printf "  %d x 16000 --deep within 1.5x cat:     %.2fx  %s\n", a, r, r <= 1.5 ? "met" : "MISSED" }'
set -- $singles
if [ $# -ge 3 ]; then
  awk -v s1="${sq_seconds[$1]}" -v s2="${sq_seconds[$2]}" -v s3="${sq_seconds[$3]}" -v f="$1" -v m="$2" -v l="$3" 'BEGIN {
    a = (s2 - s1) * 1e9 / (m - f); b = (s3 - s2) * 1e9 / (l - m)
    d = (a > 0) ? (b - a) / a : 0
    # Linear: a frame of the large area costs no more than one of the
    # middle one (less is start-up and cache effects, not a fault).
    printf "  marginal ns/frame, %s..%s vs %s..%s, at most 25%% more:  %+.0f%%  %s\n", m, l, f, m, d * 100,
           (a > 0 && d <= 0.25) ? "met" : "MISSED" }'
fi
if [ -n "${sq_rss[1000000]:-}" ]; then
  awk -v k="${sq_rss[1000000]}" 'BEGIN {
    printf "  peak RSS at 1 000 000 within 64 MiB:  %.1f MiB  %s\n", k / 1024, k <= 65536 ? "met" : "MISSED" }'
  awk -v k="$sq_deep_rss" 'BEGIN {
    printf "  peak RSS at 1 000 000 --deep within 64 MiB:  %.1f MiB  %s\n", k / 1024, k <= 65536 ? "met" : "MISSED" }'
fi
