#!/usr/bin/env bash
# Read benchmark: times xlr-dump on a 100,000 x 20 .xlsx against zlib alone and the
# peers a user could pick here (npm "xlsx", openpyxl read-only), and prints the ratios.
# usage: bench/read-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j8 --target xlr-dump inflate-only >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
FILE="$OUT/big.xlsx"
[ -f "$FILE" ] || /usr/bin/python3 bench/make_big_xlsx.py "$FILE"
if [ ! -d "$OUT/node_modules/xlsx" ]; then
  npm install --prefix "$OUT" --no-audit --no-fund xlsx@0.18.5 >/dev/null 2>&1 || echo "(npm xlsx not available)"
fi

# Prints "seconds peakKB" of the best of N runs.
measure() {
  local n=$1; shift
  local best="" bestmem=0
  for _ in $(seq "$n"); do
    local t
    /usr/bin/time -f "%e %M" -o "$OUT/time.txt" "$@" >/dev/null 2>/dev/null
    t=$(tail -1 "$OUT/time.txt")
    local s=${t% *} m=${t#* }
    if [ -z "$best" ] || awk "BEGIN{exit !($s < $best)}"; then best=$s; bestmem=$m; fi
  done
  echo "$best $bestmem"
}

read -r t_inf m_inf < <(measure 3 "$BUILD/bench/inflate-only" "$FILE")
read -r t_xlr m_xlr < <(measure 3 "$BUILD/tools/xlr-dump" "$FILE")
printf "%-22s %8s s %8s MB\n" "zlib inflate only" "$t_inf" "$((m_inf / 1024))"
printf "%-22s %8s s %8s MB   %.2fx inflate\n" "xlr-dump" "$t_xlr" "$((m_xlr / 1024))" "$(awk "BEGIN{print $t_xlr/$t_inf}")"
if [ -d "$OUT/node_modules/xlsx" ]; then
  read -r t_js m_js < <(measure 1 env NODE_PATH="$OUT/node_modules" node bench/peer_xlsx.js "$FILE")
  printf "%-22s %8s s %8s MB   xlr-dump is %.1fx faster, uses %.1f%% of its memory\n" "npm xlsx" "$t_js" "$((m_js / 1024))" \
    "$(awk "BEGIN{print $t_js/$t_xlr}")" "$(awk "BEGIN{print 100*$m_xlr/$m_js}")"
fi
read -r t_py m_py < <(measure 1 /usr/bin/python3 bench/peer_openpyxl.py "$FILE")
printf "%-22s %8s s %8s MB   xlr-dump is %.1fx faster\n" "openpyxl read-only" "$t_py" "$((m_py / 1024))" "$(awk "BEGIN{print $t_py/$t_xlr}")"
