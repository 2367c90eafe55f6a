#!/usr/bin/env bash
# .xls read benchmark: xlr-dump on edr_Test_BigFormatted.xls of the corpus and on a
# generated 60,000 x 20 .xls, against xlrd and the npm "xlsx" package reading every cell,
# and against the floor (the workbook stream's records walked through the compound-file
# reader, nothing built). Every reader produces every cell's value and frees its workbook
# before it ends (xlr-dump --free; xlrd's release and del), but for the npm package, whose
# workbook goes with the process (JavaScript has no way to free it). Medians of ROUNDS
# alternating rounds (default 5): wall and CPU time, peak memory; the machine's load, and
# what touching fresh memory costs (on a virtual machine it follows the host), are printed
# before and after.
# The corpus file is the one of the build's real-file corpus (its QV_SHARED_DIR); without
# one, only the generated sheet is measured.
# usage: bench/xls-read-bench.sh [BUILD_DIR] [ROUNDS]   (default: build 5)
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/corpus.sh
BUILD=${1:-build}
ROUNDS=${2:-5}
SHARED=$(qv_shared_dir "$BUILD") || SHARED=
cmake --build "$BUILD" -j8 --target xlr-dump xls-floor spawn-time >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
BIG="$OUT/big60k.xls"
[ -f "$BIG" ] || /usr/bin/python3 bench/make_big_xls.py "$BIG"
if [ ! -d "$OUT/node_modules/xlsx" ]; then
  npm install --prefix "$OUT" --no-audit --no-fund xlsx@0.18.5 >/dev/null 2>&1 || echo "(npm xlsx not available)"
fi
HAVE_JS=0
[ -d "$OUT/node_modules/xlsx" ] && command -v node >/dev/null && HAVE_JS=1

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; fresh memory: $(/usr/bin/python3 bench/fresh_memory.py)"

# run NAME CMD...: one timed run, its "wall cpu peakKB" appended to $OUT/xb-NAME.txt.
run() {
  local name=$1; shift
  if ! "$BUILD/bench/spawn-time" "$@" >>"$OUT/xb-$name.txt" 2>"$OUT/xb-err.txt"; then
    echo "$name failed:"; cat "$OUT/xb-err.txt"; exit 1
  fi
}

# median NAME COLUMN: the median of one column of the runs.
median() {
  sort -g -k"$2","$2" "$OUT/xb-$1.txt" | awk -v c="$2" '{v[NR]=$c} END{print v[int((NR+1)/2)]}'
}

bench_file() {
  local label=$1 file=$2
  local size_kb=$(( $(stat -c %s "$file") / 1024 ))
  rm -f "$OUT"/xb-*.txt
  for _ in $(seq "$ROUNDS"); do
    run floor "$BUILD/bench/xls-floor" "$file"
    run xlr "$BUILD/tools/xlr-dump" --free "$file"
    run xlr1 "$BUILD/tools/xlr-dump" --free --threads 1 "$file"
    run xlrd /usr/bin/python3 bench/peer_xlrd.py "$file"
    if [ $HAVE_JS = 1 ]; then run js env NODE_PATH="$OUT/node_modules" node bench/peer_xlsx.js "$file"; fi
  done
  echo
  echo "$label ($((size_kb / 1024)).$(( (size_kb % 1024) * 10 / 1024 )) MB), medians of $ROUNDS alternating rounds:"
  printf "  %-26s %9s %9s %9s\n" "" "wall s" "CPU s" "peak MB"
  local names=(floor xlr xlr1 xlrd) labels=("floor (records walked)" "xlr-dump" "xlr-dump, 1 thread" "xlrd")
  if [ $HAVE_JS = 1 ]; then names+=(js); labels+=("npm xlsx"); fi
  local i
  for i in "${!names[@]}"; do
    printf "  %-26s %9s %9s %9d\n" "${labels[$i]}" "$(median "${names[$i]}" 1)" "$(median "${names[$i]}" 2)" \
      "$(( $(median "${names[$i]}" 3) / 1024 ))"
  done
  local w_x c_x m_x
  w_x=$(median xlr 1); c_x=$(median xlr 2); m_x=$(median xlr 3)
  awk -v a="$(median xlrd 1)" -v b="$w_x" -v ca="$(median xlrd 2)" -v cb="$c_x" \
    'BEGIN{printf "  xlr-dump vs xlrd:   %.1fx faster (wall), %.1fx (CPU)   target >= 20x\n", a/b, ca/cb}'
  if [ $HAVE_JS = 1 ]; then
    awk -v a="$(median js 1)" -v b="$w_x" -v ca="$(median js 2)" -v cb="$c_x" \
      'BEGIN{printf "  xlr-dump vs npm xlsx: %.1fx faster (wall), %.1fx (CPU)\n", a/b, ca/cb}'
  fi
  awk -v a="$w_x" -v b="$(median floor 1)" -v ca="$c_x" -v cb="$(median floor 2)" \
    'BEGIN{printf "  xlr-dump vs floor:  %.1fx the floor (wall), %.1fx (CPU)   target <= 3x\n", a/b, ca/cb}'
  awk -v m="$m_x" -v s="$size_kb" \
    'BEGIN{printf "  xlr-dump peak memory: %.1f MB; limit 3 x file + 30 MB = %.1f MB\n", m/1024, (3*s + 30*1024)/1024}'
}

if [ -n "$SHARED" ]; then
  bench_file "edr_Test_BigFormatted.xls" "$SHARED/corpus/files/large/edr_Test_BigFormatted.xls"
else
  echo "edr_Test_BigFormatted.xls not measured: no real-file corpus (see above)"
fi
bench_file "generated 60,000 x 20" "$BIG"
echo
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg); fresh memory: $(/usr/bin/python3 bench/fresh_memory.py)"
