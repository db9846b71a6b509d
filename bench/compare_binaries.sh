#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two builds of quarvel against each other on one case: runs them turn about
# (A B, B A, A B, ...) and prints the best time of each and the median of the
# pairs' ratios B/A. On a shared machine the speed drifts within a minute by
# more than most changes are worth; each pair is timed at nearly the same
# moment, so the median of the pairs' ratios holds where the best times of two
# separate series do not.
#
# Usage: bench/compare_binaries.sh A B CASE_DIR [ROUNDS] [-- QUARVEL_OPTIONS...]
#   A, B       the two quarvel binaries (say, one built from main and one from
#              a branch)
#   CASE_DIR   a directory holding an areafile.kv (run_bench.sh's corpus has
#              one in each case: /tmp/quarvel-bench/many_200x16000)
#   ROUNDS     pairs to time (default 20)
#   QUARVEL_OPTIONS  given to both, after --plain --no-log (--deep, say)
# Pin it as the rows of run_bench.sh are pinned: taskset -c 3 bench/compare_binaries.sh ...
set -u

[ $# -ge 3 ] || { sed -n '10,17p' "$0" >&2; exit 2; }
a=$(realpath "$1") b=$(realpath "$2") dir=$3
shift 3
rounds=20
if [ $# -gt 0 ] && [ "$1" != -- ]; then rounds=$1; shift; fi
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "compare_binaries.sh: ROUNDS must be a whole number from 1 up, not '$rounds'" >&2; exit 2; }
[ "${1:-}" = -- ] && shift
for tool in "$a" "$b"; do
  [ -x "$tool" ] || { echo "compare_binaries.sh: $tool is no program" >&2; exit 2; }
done
[ -f "$dir/areafile.kv" ] || { echo "compare_binaries.sh: no areafile.kv in $dir" >&2; exit 2; }
cd "$dir" || exit 2

# Wall clock in nanoseconds (microsecond resolution) without starting a process.
now_ns() { local t=${EPOCHREALTIME/[.,]/}; echo $(( 10#$t * 1000 )); }
# time_one BIN: the run's wall time in nanoseconds; fails when the run does
# (an exit code above 1: 1 is a base with errors, which a corpus may hold).
time_one() {
  local bin=$1 start end rc
  shift
  start=$(now_ns)
  "$bin" --plain --no-log "$@" > /dev/null
  rc=$?
  end=$(now_ns)
  if [ "$rc" -gt 1 ]; then echo "compare_binaries.sh: $bin ended with code $rc" >&2; return 1; fi
  echo $(( end - start ))
}

args=("$@")
run() { time_one "$1" "${args[@]}"; }
# A warm cache and a first run of each that is not counted.
run "$a" > /dev/null || exit 1
run "$b" > /dev/null || exit 1
ratios=() best_a= best_b=
for ((i = 0; i < rounds; i++)); do
  if (( i % 2 == 0 )); then
    ta=$(run "$a") || exit 1
    tb=$(run "$b") || exit 1
  else
    tb=$(run "$b") || exit 1
    ta=$(run "$a") || exit 1
  fi
  if [ -z "$best_a" ] || [ "$ta" -lt "$best_a" ]; then best_a=$ta; fi
  if [ -z "$best_b" ] || [ "$tb" -lt "$best_b" ]; then best_b=$tb; fi
  ratios+=("$(awk -v a="$ta" -v b="$tb" 'BEGIN { printf "%.6f", b / a }')")
done
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
awk -v a="$best_a" -v b="$best_b" -v m="$median" -v n="$rounds" -v opts="${args[*]}" 'BEGIN {
  printf "options: %s\nA best %.4f s   B best %.4f s   B/A median of %d pairs: %.3f\n", opts, a / 1e9, b / 1e9, n, m }'
