#!/bin/sh
# SPDX-License-Identifier: MIT
# Full screen against line mode: times one quarvel run over many areas inside
# a real terminal (a detached tmux session of 80 x 25) and the same run in
# line mode (--plain, standard output to /dev/null), and prints both times and
# their ratio. The full screen should cost at most about 10% more.
#
# Usage: bench/screen_vs_lines.sh [CORPUS] [REPEATS]
#   CORPUS   a directory holding an "areafile.kv" (the run happens there), or
#            a directory of JAM bases (every *.jhr / *.JHR under it), or a
#            file listing one base path per line. Without it, a corpus of
#            $AREAS areas (default 300) of $MESSAGES messages (default 400)
#            is generated in a temporary directory.
#   REPEATS  runs of each kind; the fastest of each counts (default 3).
# Environment: QUARVEL (the binary, default build/quarvel), AREAS, MESSAGES,
#   TIMEOUT (seconds allowed for the terminal runs, default 600).
#
# quarvel takes one base on its command line, so many areas reach it through
# an "areafile.kv" in the current directory. When the binary cannot read one
# (exit code 254), each base is run on its own instead, once per area, in the
# same terminal, and the script says so.
set -eu

repo=$(cd "$(dirname "$0")/.." && pwd)
quarvel=${QUARVEL:-$repo/build/quarvel}
repeats=${2:-3}
timeout_s=${TIMEOUT:-600}
[ -x "$quarvel" ] || { echo "no quarvel binary at $quarvel (build first, or set QUARVEL)" >&2; exit 2; }
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed" >&2; exit 2; }
quarvel=$(cd "$(dirname "$quarvel")" && pwd)/$(basename "$quarvel")

work=$(mktemp -d /tmp/qvbenchXXXXXX)
sock=$work/tmux.sock
cleanup() {
  tmux -S "$sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT INT TERM

# --- The corpus: a run directory with an areafile.kv, and a list of bases.
rundir=$work/run
mkdir -p "$rundir"
list=$work/bases.txt

write_areafile() {  # $1: list of base paths, $2: areafile to write
  python3 - "$1" "$2" <<'PY'
import os, struct, sys
# A Kelvo area file: a 6-byte header (first-record offset, record base
# length, unit count), then records of 244 bytes: the tag at 0, the base path
# at 112, the flag word at 227 (skip bit clear), the base type at 242 (3 = JAM).
paths = [line.strip() for line in open(sys.argv[1]) if line.strip()]
with open(sys.argv[2], "wb") as out:
    out.write(struct.pack("<HHH", 6, 244, 0))
    for path in paths:
        record = bytearray(244)
        tag = os.path.basename(path).encode()[:100]
        base = os.path.abspath(path).encode()
        if len(base) > 114:
            sys.exit("base path too long for an area record: " + path)
        record[0:len(tag)] = tag
        record[112:112 + len(base)] = base
        record[242] = 3
        out.write(record)
PY
}

bases_under() {  # every JAM base under directory $1, one path per line
  find "$1" -type f \( -name '*.jhr' -o -name '*.JHR' \) | sed 's/\.[jJ][hH][rR]$//' | sort
}

corpus=${1:-}
if [ -z "$corpus" ]; then
  areas=${AREAS:-300}
  messages=${MESSAGES:-400}
  echo "generating $areas areas of $messages messages ..."
  cat > "$work/gen.cc" <<'CC'
#include <cstdio>
#include <cstdlib>
#include <string>
#include "support/jam_base_builder.h"
// Writes AREAS bases AREA0000.. into DIR; every tenth area has one message
// number twice, every seventh one deleted message in three.
int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::string dir = argv[1];
  int areas = std::atoi(argv[2]);
  int messages = std::atoi(argv[3]);
  for (int a = 0; a < areas; ++a) {
    quarvel::testing::JamBaseBuilder builder;
    for (int m = 1; m <= messages; ++m) builder.AddMessage(m, a % 7 == 0 && m % 3 == 0);
    if (a % 10 == 0) builder.AddMessage(messages / 2);
    char name[32];
    std::snprintf(name, sizeof name, "/AREA%04d", a);
    if (!builder.WriteTo(dir + name)) return 1;
  }
  return 0;
}
CC
  ${CXX:-g++} -std=c++20 -O2 -I"$repo/tests" -I"$repo/src" "$work/gen.cc" \
    "$repo/tests/support/jam_base_builder.cc" -o "$work/gen"
  mkdir -p "$work/corpus"
  "$work/gen" "$work/corpus" "$areas" "$messages"
  bases_under "$work/corpus" > "$list"
  write_areafile "$list" "$rundir/areafile.kv"
elif [ -d "$corpus" ] && [ -f "$corpus/areafile.kv" ]; then
  rundir=$(cd "$corpus" && pwd)
  bases_under "$rundir" > "$list"
elif [ -d "$corpus" ]; then
  bases_under "$corpus" > "$list"
  write_areafile "$list" "$rundir/areafile.kv"
elif [ -f "$corpus" ]; then
  grep -v '^[[:space:]]*$' "$corpus" > "$list"
  write_areafile "$list" "$rundir/areafile.kv"
else
  echo "no such corpus: $corpus" >&2
  exit 2
fi

# --- One run over every area, or, without a readable areafile, one run per area.
status=0
(cd "$rundir" && "$quarvel" --plain >/dev/null 2>&1) || status=$?
if [ "$status" -eq 254 ]; then
  mode=per-area
  echo "note: this quarvel cannot read the area file (exit 254); running each base on its own"
  run_body="while IFS= read -r base; do \"$quarvel\" \"\$base\"; done < \"$list\""
  plain_body="while IFS= read -r base; do \"$quarvel\" --plain \"\$base\"; done < \"$list\" >/dev/null"
else
  mode=areafile
  run_body="\"$quarvel\""
  plain_body="\"$quarvel\" --plain >/dev/null"
fi
echo "corpus: $(wc -l < "$list") areas, mode: $mode, runs: $repeats of each"

# A loop of timed runs; writes the fastest in nanoseconds to $2.
timed_loop() {  # $1: command, $2: result file
  cat <<SH
cd "$rundir" || exit 1
best=
i=0
while [ \$i -lt $repeats ]; do
  start=\$(date +%s%N)
  $1
  end=\$(date +%s%N)
  took=\$((end - start))
  if [ -z "\$best" ] || [ \$took -lt \$best ]; then best=\$took; fi
  i=\$((i + 1))
done
echo \$best > "$2.tmp" && mv "$2.tmp" "$2"
SH
}

timed_loop "$plain_body" "$work/plain.ns" > "$work/plain.sh"
sh "$work/plain.sh"

timed_loop "$run_body" "$work/screen.ns" > "$work/screen.sh"
env -u NO_COLOR TERM=xterm-256color tmux -f /dev/null -S "$sock" new-session -d -x 80 -y 25 \
  "env -u NO_COLOR TERM=xterm-256color sh '$work/screen.sh'; exec sleep $timeout_s"
waited=0
while [ ! -f "$work/screen.ns" ]; do
  sleep 1
  waited=$((waited + 1))
  if [ $waited -ge "$timeout_s" ]; then echo "terminal runs did not end in ${timeout_s}s" >&2; exit 1; fi
done

plain=$(cat "$work/plain.ns")
screen=$(cat "$work/screen.ns")
awk -v s="$screen" -v p="$plain" 'BEGIN {
  printf "full screen (tmux 80x25): %.3f s\n", s / 1e9
  printf "line mode (--plain):      %.3f s\n", p / 1e9
  printf "ratio screen/lines:       %.3f (goal <= 1.1)\n", (p > 0 ? s / p : 0)
}'
