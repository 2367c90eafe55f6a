#!/usr/bin/env bash
# Read benchmark: xlr-dump against inflating alone (the floor: every member inflated with the
# build's fastest inflater, nothing else) and the peers a user could pick here (npm "xlsx",
# openpyxl read-only), on two files:
#   big.xlsx  100,000 x 20, numbers and a few thousand distinct strings (make_big_xlsx.py)
#   sst.xlsx  20,000 x 60, about a million shared strings, 900,000 distinct (make_sst_xlsx.py)
# Every reader runs once per round, readers alternating, ROUNDS rounds (at least 5); the
# figures are medians of wall time, CPU time (user + system) and peak memory. xlr-dump
# frees the workbook before it ends (--free), as a program using the library pays it, and
# runs a second time with one thread (--threads 1; by default it takes the usable cores),
# and a third time with one thread pinned to one core (taskset -c PIN), beside the floor
# pinned to the same core: the ratio of those two is the one-thread figure. Then, per file:
# the CPU time with threads against one thread's, in THREAD_PAIRS alternating rounds (a
# figure from a few rounds moves by a tenth and more from one minute to the next here),
# with what the reading's inflating worker alone (--threads 2) and the writing's workers
# alone (no part read ahead) cost and save; and the peak memory over the cells the file
# holds (bytes per cell: the whole process's peak, start-up included). Beside the
# threads' CPU, in paired rounds: what the threads cost with every one of them on the
# pinned core (their own extra work), and what this machine charges any two busy cores
# (two one-thread readers at once, each against one alone).
# With BASE=<commit>, that commit's xlr-dump is built (same compiler and build type, in
# BUILD/bench/base-<commit>) and timed against this one in alternating pairs (PAIRS pairs,
# at least 7): one thread pinned, and with threads; the medians of the pairs' ratios (this
# build over the base), wall and CPU.
# Then the same pairs again, each run after IDLE seconds of rest (IDLE_PAIRS pairs; 0 skips
# them): as a user opens a file, not straight after another read. A virtual machine that
# gives its free memory back to the host does so a few seconds after it is freed, and
# memory touched after that costs more; back-to-back runs never see it.
# Beside the load, the cost of touching fresh memory is printed: on a virtual machine it
# follows the host, and moves every figure.
# usage: bench/read-bench.sh [BUILD_DIR]   (default: build)
# env:   ROUNDS=5  PEERS=1 (0 skips npm xlsx and openpyxl)  SCALING=1 (0 skips 300,000 x 20)
#        PIN=<cpu> (default: the last one this shell may use)  BASE=<commit>  PAIRS=9  JOBS=8 (build)
#        THREAD_PAIRS=61  IDLE_PAIRS=7  IDLE=3 (seconds)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${ROUNDS:-5}
PEERS=${PEERS:-1}
SCALING=${SCALING:-1}
PIN=${PIN:-$(taskset -cp $$ | sed 's/.*: //; s/.*[,-]//')}
BASE=${BASE:-}
PAIRS=${PAIRS:-9}
THREAD_PAIRS=${THREAD_PAIRS:-61}
JOBS=${JOBS:-8}
IDLE_PAIRS=${IDLE_PAIRS:-7}
IDLE=${IDLE:-3}
[ "$ROUNDS" -ge 5 ] || { echo "ROUNDS must be at least 5" >&2; exit 2; }
[ "$PAIRS" -ge 7 ] || { echo "PAIRS must be at least 7" >&2; exit 2; }
[ "$THREAD_PAIRS" -ge 7 ] || { echo "THREAD_PAIRS must be at least 7" >&2; exit 2; }
cmake --build "$BUILD" -j"$JOBS" --target xlr-dump inflate-only spawn-time >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
[ -f "$OUT/big.xlsx" ] || /usr/bin/python3 bench/make_big_xlsx.py "$OUT/big.xlsx"
[ -f "$OUT/sst.xlsx" ] || /usr/bin/python3 bench/make_sst_xlsx.py "$OUT/sst.xlsx"
if [ "$SCALING" = 1 ] && [ ! -f "$OUT/big300k.xlsx" ]; then
  /usr/bin/python3 bench/make_big_xlsx.py "$OUT/big300k.xlsx" 300000
fi
if [ "$PEERS" = 1 ] && [ ! -d "$OUT/node_modules/xlsx" ]; then
  npm install --prefix "$OUT" --no-audit --no-fund xlsx@0.18.5 >/dev/null 2>&1 || echo "(npm xlsx not available)"
fi
XLR="$BUILD/tools/xlr-dump"
FLOOR="$BUILD/bench/inflate-only"

# A reader: "label|command"; the file goes last.
readers=("inflate floor|$FLOOR" "xlr-dump|$XLR --free" "xlr-dump 1 thread|$XLR --free --threads 1"
         "inflate floor pinned|taskset -c $PIN $FLOOR" "xlr-dump 1 pinned|taskset -c $PIN $XLR --free --threads 1")
if [ "$PEERS" = 1 ]; then
  [ -d "$OUT/node_modules/xlsx" ] && readers+=("npm xlsx|env NODE_PATH=$OUT/node_modules node bench/peer_xlsx.js")
  readers+=("openpyxl read-only|/usr/bin/python3 bench/peer_openpyxl.py")
fi

median() { sort -g | awk '{a[NR]=$1} END{print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }

# Runs one reader once; appends "wall cpu peakKB" to its result file (the reader's own CPU
# time and peak, to the microsecond, with no timer process counted in).
run_once() {
  local cmd=$1 file=$2 res=$3
  # shellcheck disable=SC2086
  if ! "$BUILD/bench/spawn-time" $cmd "$file" >>"$res" 2>"$OUT/err.txt"; then
    echo "failed: $cmd $file" >&2
    cat "$OUT/err.txt" >&2
    exit 1
  fi
}

# Medians "wall cpu peakMB" of a result file.
medians() {
  local w c m
  w=$(awk '{print $1}' "$1" | median)
  c=$(awk '{print $2}' "$1" | median)
  m=$(awk '{print $3}' "$1" | median)
  echo "$w $c $((${m%.*} / 1024))"
}

# BASE's xlr-dump, built once per commit with this build's compiler and build type.
BASE_XLR=
if [ -n "$BASE" ]; then
  sha=$(git rev-parse --short "$BASE^{commit}")
  dir="$OUT/base-$sha"
  if [ ! -x "$dir/build/tools/xlr-dump" ]; then
    rm -rf "$dir"
    mkdir -p "$dir/src"
    git archive "$sha" | tar -x -C "$dir/src"
    cache() { sed -n "s/^$1:[A-Z]*=//p" "$BUILD/CMakeCache.txt"; }
    cmake -S "$dir/src" -B "$dir/build" -G Ninja -DCMAKE_BUILD_TYPE="$(cache CMAKE_BUILD_TYPE)" \
      -DCMAKE_CXX_COMPILER="$(cache CMAKE_CXX_COMPILER)" -DQV_BUILD_APP=OFF >/dev/null
    cmake --build "$dir/build" -j"$JOBS" --target xlr-dump >/dev/null
  fi
  BASE_XLR="$dir/build/tools/xlr-dump"
fi

# The cells a file holds: the dump's cell lines.
cellCount() { "$XLR" --threads 1 "$1" | grep -vc -e '^workbook	' -e '^sheet	' || true; }
# The ratios of two result files' lines, column col (1 wall, 2 cpu), a line each.
pairedRatios() { paste -d' ' "$1" "$2" | awk -v c="$3" '{print $c / $(c + 3)}'; }
# Their median.
pairedRatio() { pairedRatios "$@" | median; }
# Their median with the quartiles: "median (first-third)", each to two places.
pairedRatioSpread() {
  pairedRatios "$@" | sort -g |
    awk '{a[NR]=$1} END{q1=a[int((NR+3)/4)]; q3=a[int((3*NR+3)/4)]; m=(NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2;
         printf "%.2fx (%.2f-%.2f)", m, q1, q3}'
}
# A run of the threads' rounds (threads.KIND) against one thread's, CPU and wall.
againstOne() {
  echo "cpu $(pairedRatioSpread "$OUT/threads.$1" "$OUT/threads.one" 2), wall $(pairedRatioSpread "$OUT/threads.$1" "$OUT/threads.one" 1)"
}

# Pairs against BASE on FILE: this build and the base's, one thread pinned and with
# threads, each run after PAUSE seconds of rest (0: none), into OUT/NAME.{new1,base1,new,base}.
basePairs() {
  local name=$1 count=$2 pause=$3 pair run
  rm -f "$OUT/$name".*
  for ((pair = 0; pair < count; ++pair)); do
    for run in "taskset -c $PIN $XLR --free --threads 1|new1" "taskset -c $PIN $BASE_XLR --free --threads 1|base1" \
               "$XLR --free|new" "$BASE_XLR --free|base"; do
      [ "$pause" = 0 ] || sleep "$pause"
      run_once "${run%|*}" "$file" "$OUT/$name.${run##*|}"
    done
  done
}

echo "machine: $(nproc) cores; load before: $(cut -d' ' -f1-3 /proc/loadavg); fresh memory: $(/usr/bin/python3 bench/fresh_memory.py); pinned runs on cpu $PIN"
for name in big sst; do
  file="$OUT/$name.xlsx"
  rm -f "$OUT"/res.*
  for ((round = 0; round < ROUNDS; ++round)); do
    for i in "${!readers[@]}"; do
      run_once "${readers[$i]#*|}" "$file" "$OUT/res.$i"
    done
  done
  echo
  echo "$name.xlsx ($(du -hL "$file" | cut -f1)), medians of $ROUNDS alternating rounds, load now $(cut -d' ' -f1-3 /proc/loadavg), fresh memory $(/usr/bin/python3 bench/fresh_memory.py)"
  printf "%-20s %8s %8s %8s   %s\n" reader "wall s" "cpu s" "peak MB" "ratios"
  read -r fw fc _ < <(medians "$OUT/res.0")
  read -r xw xc xm < <(medians "$OUT/res.1")
  read -r pfw pfc _ < <(medians "$OUT/res.3")
  for i in "${!readers[@]}"; do
    read -r w c m < <(medians "$OUT/res.$i")
    label=${readers[$i]%%|*}
    case $label in
      "inflate floor"*) ratio="" ;;
      "xlr-dump 1 pinned") ratio=$(awk "BEGIN{printf \"%.2fx pinned floor wall, %.2fx pinned floor cpu\", $w/$pfw, $c/$pfc}") ;;
      xlr-dump*) ratio=$(awk "BEGIN{printf \"%.2fx floor wall, %.2fx floor cpu\", $w/$fw, $c/$fc}") ;;
      *) ratio=$(awk "BEGIN{printf \"xlr-dump is %.1fx faster (wall), %.1fx less cpu\", $w/$xw, $c/$xc}") ;;
    esac
    printf "%-20s %8s %8s %8s   %s\n" "$label" "$w" "$c" "$m" "$ratio"
  done
  cells=$(cellCount "$file")
  # With threads against one thread, in alternating rounds, and each kind of worker alone:
  # the reading's inflating worker (two threads: no other worker), the writing's workers
  # (no part read ahead, and so no shared-strings worker either).
  rm -f "$OUT"/threads.*
  for ((round = 0; round < THREAD_PAIRS; ++round)); do
    run_once "$XLR --free --threads 1" "$file" "$OUT/threads.one"
    run_once "$XLR --free" "$file" "$OUT/threads.all"
    run_once "$XLR --free --threads 2" "$file" "$OUT/threads.reading"
    run_once "$XLR --free --worker-min-bytes 9223372036854775807" "$file" "$OUT/threads.writing"
  done
  echo "threads against one thread, medians of $THREAD_PAIRS alternating rounds (quartiles): $(againstOne all)"
  echo "  the reading's inflating worker alone: $(againstOne reading)"
  echo "  the writing's workers alone:          $(againstOne writing)"
  # What of that is the threads' own work, and what the machine charges for two busy
  # cores: every thread on one core against one thread there (the extra work, hand-offs and
  # switches included, none of it run at once), and two one-thread readers at once, on two
  # cores the system picks, each against one alone (no thread shares anything there). On a
  # virtual machine whose cores share the host's, the second is well above 1, and any
  # thread running beside another pays it.
  rm -f "$OUT"/charge.*
  for ((round = 0; round < ROUNDS; ++round)); do
    run_once "taskset -c $PIN $XLR --free --threads 1" "$file" "$OUT/charge.one"
    run_once "taskset -c $PIN $XLR --free --threads $(nproc)" "$file" "$OUT/charge.oneall"
    run_once "$XLR --free --threads 1" "$file" "$OUT/charge.alone"
    run_once "$XLR --free --threads 1" "$file" "$OUT/charge.a" &
    a=$!
    run_once "$XLR --free --threads 1" "$file" "$OUT/charge.b" &
    b=$!
    wait "$a"
    wait "$b"
  done
  paste -d' ' "$OUT/charge.a" "$OUT/charge.b" | awk '{print $1, ($2 + $5) / 2, $3}' >"$OUT/charge.two"
  printf "threads' own work, all %d on cpu %s: cpu %.2fx one thread's there; the machine's charge for two busy cores: cpu %.2fx (two one-thread readers at once, each against one alone; medians of %d paired rounds)\n" \
    "$(nproc)" "$PIN" "$(pairedRatio "$OUT/charge.oneall" "$OUT/charge.one" 2)" \
    "$(pairedRatio "$OUT/charge.two" "$OUT/charge.alone" 2)" "$ROUNDS"
  peak=$(awk '{print $3}' "$OUT/res.1" | median)
  awk "BEGIN{printf \"memory: peak %.1f MB for %d cells, %.1f bytes per cell (with threads)\\n\", $peak/1024, $cells, $peak*1024/$cells}"
  if [ -n "$BASE_XLR" ]; then
    basePairs pair "$PAIRS" 0
    read -r bw bc bm < <(medians "$OUT/pair.base1")
    read -r nw nc nm < <(medians "$OUT/pair.new1")
    printf "against %s, medians of %d alternating pairs, load now %s\n" "$BASE" "$PAIRS" "$(cut -d' ' -f1-3 /proc/loadavg)"
    printf "  1 thread pinned: wall %.2fx, cpu %.2fx  (base %s s / %s s cpu / %s MB, this %s s / %s s cpu / %s MB)\n" \
      "$(pairedRatio "$OUT/pair.new1" "$OUT/pair.base1" 1)" "$(pairedRatio "$OUT/pair.new1" "$OUT/pair.base1" 2)" \
      "$bw" "$bc" "$bm" "$nw" "$nc" "$nm"
    read -r bw bc bm < <(medians "$OUT/pair.base")
    read -r nw nc nm < <(medians "$OUT/pair.new")
    printf "  threads:         wall %.2fx, cpu %.2fx  (base %s s / %s s cpu / %s MB, this %s s / %s s cpu / %s MB)\n" \
      "$(pairedRatio "$OUT/pair.new" "$OUT/pair.base" 1)" "$(pairedRatio "$OUT/pair.new" "$OUT/pair.base" 2)" \
      "$bw" "$bc" "$bm" "$nw" "$nc" "$nm"
    if [ "$IDLE_PAIRS" -gt 0 ]; then
      basePairs idle "$IDLE_PAIRS" "$IDLE"
      printf "  each run after %s s idle, medians of %d pairs: 1 thread pinned wall %.2fx, cpu %.2fx; threads wall %.2fx, cpu %.2fx\n" \
        "$IDLE" "$IDLE_PAIRS" "$(pairedRatio "$OUT/idle.new1" "$OUT/idle.base1" 1)" "$(pairedRatio "$OUT/idle.new1" "$OUT/idle.base1" 2)" \
        "$(pairedRatio "$OUT/idle.new" "$OUT/idle.base" 1)" "$(pairedRatio "$OUT/idle.new" "$OUT/idle.base" 2)"
    fi
  fi
done

if [ "$SCALING" = 1 ]; then
  rm -f "$OUT"/res.*
  for ((round = 0; round < ROUNDS; ++round)); do
    run_once "$XLR --free" "$OUT/big.xlsx" "$OUT/res.small"
    run_once "$XLR --free" "$OUT/big300k.xlsx" "$OUT/res.large"
  done
  read -r sw sc sm < <(medians "$OUT/res.small")
  read -r lw lc lm < <(medians "$OUT/res.large")
  echo
  echo "scaling, xlr-dump 100,000 x 20 against 300,000 x 20 (medians of $ROUNDS), load now $(cut -d' ' -f1-3 /proc/loadavg)"
  printf "  wall %s s -> %s s (%.2fx)   cpu %s s -> %s s (%.2fx)   peak %s MB -> %s MB\n" \
    "$sw" "$lw" "$(awk "BEGIN{print $lw/$sw}")" "$sc" "$lc" "$(awk "BEGIN{print $lc/$sc}")" "$sm" "$lm"
fi
