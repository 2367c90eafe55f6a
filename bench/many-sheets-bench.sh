#!/usr/bin/env bash
# Many-sheets benchmark: times xlr-dump on workbooks of many small sheets.
# - .xlsx of 20,000 and 60,000 sheets whose only row is a default row at the sheet's end
#   (<row r="1048576"/>), beside the same workbooks with that row in row 1 (the control:
#   same XML, same work apart from the row's place). Time and memory should follow what
#   the file holds, not the row's number.
# - .xls (BIFF8) of 32,000 sheets of one text cell each (a LABEL record, which the sheet
#   keeps as a record), beside the same sheets holding one number (the control: a number
#   is kept without a record). A small sheet should cost about what it costs in .xlsx,
#   whatever kind of cell it holds.
# Prints medians of 5 alternating rounds: wall and CPU seconds, peak memory.
# usage: bench/many-sheets-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j8 --target xlr-dump >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
ROUNDS=5
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%-26s %10s %9s %9s %10s\n" file bytes wall_s cpu_s peak_MB
median() { tr ' ' '\n' | grep -v '^$' | sort -g | awk '{a[NR]=$1} END{print a[int((NR+1)/2)]}'; }
# Dumps the two files given in turn, ROUNDS times each, and prints a line for each.
measure() {
  declare -A walls=() cpus=() mems=()
  for _ in $(seq "$ROUNDS"); do
    for f in "$@"; do
      /usr/bin/time -f "%e %U %S %M" -o "$OUT/time.txt" "$BUILD/tools/xlr-dump" "$f" >/dev/null
      read -r w u s m <"$OUT/time.txt"
      walls[$f]+="$w "
      cpus[$f]+="$(awk "BEGIN{print $u + $s}") "
      mems[$f]+="$m "
    done
  done
  for f in "$@"; do
    printf "%-26s %10s %9s %9s %10s\n" "$(basename "$f")" "$(stat -c %s "$f")" \
      "$(echo "${walls[$f]}" | median)" "$(echo "${cpus[$f]}" | median)" \
      "$(echo "${mems[$f]}" | median | awk '{printf "%.0f", $1 / 1024}')"
  done
}
for n in 20000 60000; do
  end="$OUT/sheets-$n-end.xlsx" first="$OUT/sheets-$n-first.xlsx"
  [ -f "$end" ] || /usr/bin/python3 bench/make_many_sheets_xlsx.py "$end" "$n" '<row r="1048576"/>'
  [ -f "$first" ] || /usr/bin/python3 bench/make_many_sheets_xlsx.py "$first" "$n" '<row r="1"/>'
  measure "$end" "$first"
done
texts="$OUT/sheets-32000-text.xls" numbers="$OUT/sheets-32000-number.xls"
[ -f "$texts" ] || /usr/bin/python3 bench/make_sheets_xls.py "$texts" 32000 1 --labels
[ -f "$numbers" ] || /usr/bin/python3 bench/make_sheets_xls.py "$numbers" 32000 1
measure "$texts" "$numbers"
