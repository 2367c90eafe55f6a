#!/usr/bin/env bash
# Column-order benchmark: the same sheet of numbers written row by row and column by
# column (every row gets one cell, then every row the next: make_column_order.py), read
# by xlr-dump --free, for .xls (16,384 x 256 NUMBER records, 76 MB) and .xlsx (16,384 x
# 64). Filing a cell into a row filed before costs about what appending does, so the two
# orders should take about the same time; then the cell list alone (cell-list-bench) in
# row, column, reversed-row and shuffled order, with the slots it copied per cell.
# Medians of ROUNDS alternating rounds (default 5): wall and CPU time, peak memory.
# usage: bench/column-order-bench.sh [BUILD_DIR] [ROUNDS]   (default: build 5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${2:-5}
cmake --build "$BUILD" -j8 --target xlr-dump cell-list-bench spawn-time >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
for ext in xls xlsx; do
  for order in row column; do
    f="$OUT/order-$order.$ext"
    [ -f "$f" ] || /usr/bin/python3 bench/make_column_order.py "$f" 16384 0 "$order"
  done
done

median() {
  sort -g -k"$2","$2" "$1" | awk -v c="$2" '{v[NR]=$c} END{print v[int((NR+1)/2)]}'
}

for ext in xls xlsx; do
  rm -f "$OUT"/co-*.txt
  for _ in $(seq "$ROUNDS"); do
    for order in row column; do
      "$BUILD/bench/spawn-time" "$BUILD/tools/xlr-dump" --free "$OUT/order-$order.$ext" >>"$OUT/co-$order.txt"
    done
  done
  echo ".$ext, medians of $ROUNDS alternating rounds:"
  printf "  %-16s %9s %9s %9s\n" "" "wall s" "CPU s" "peak MB"
  for order in row column; do
    printf "  %-16s %9s %9s %9d\n" "$order order" "$(median "$OUT/co-$order.txt" 1)" "$(median "$OUT/co-$order.txt" 2)" \
      "$(( $(median "$OUT/co-$order.txt" 3) / 1024 ))"
  done
done
echo
echo "cell list alone, 16,384 x 256 RK cells:"
for order in row column reverse random; do
  "$BUILD/bench/cell-list-bench" 16384 rk "$order" 256 | sed 's/^/  /'
done
