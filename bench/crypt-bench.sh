#!/usr/bin/env bash
# Encrypted-package benchmark: xlr-dump on the 100,000 x 20 .xlsx, plain and encrypted
# (agile AES-256 by npm officecrypto-tool), in alternating rounds. The password's fixed
# cost (the spin loops: the default password is tried first, then the given one) is
# measured on a one-cell package encrypted the same way and taken off.
# usage: bench/crypt-bench.sh [BUILD_DIR] [ROUNDS]   (default: build, 5)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
ROUNDS=${2:-5}
cmake --build "$BUILD" -j4 --target xlr-dump >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
BIG="$OUT/big.xlsx"
[ -f "$BIG" ] || /usr/bin/python3 bench/make_big_xlsx.py "$BIG"
[ -f "$OUT/one.xlsx" ] || /usr/bin/python3 bench/make_big_xlsx.py "$OUT/one.xlsx" 1
MODULES="$OUT/npm/node_modules"
[ -d "$MODULES/officecrypto-tool" ] ||
  npm install --prefix "$OUT/npm" --no-audit --no-fund officecrypto-tool@0.0.19 >/dev/null 2>&1
for f in big one; do
  [ -f "$OUT/$f.enc.xlsx" ] || node tests/roundtrip/encrypt.js "$MODULES" "$OUT/$f.xlsx" "$OUT/$f.enc.xlsx" bench
done

# One run: "wall cpu" in seconds.
run() {
  /usr/bin/time -f "%e %U %S" -o "$OUT/time.txt" "$@" >/dev/null 2>/dev/null
  awk '{printf "%s %.2f\n", $1, $2 + $3}' "$OUT/time.txt"
}
median() { sort -g | awk '{a[NR]=$1} END{print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

declare -A wall cpu
for _ in $(seq "$ROUNDS"); do
  for k in big big.enc one one.enc; do
    args=()
    [[ $k == *.enc ]] && args=(--password bench)
    read -r w c < <(run "$BUILD/tools/xlr-dump" "${args[@]}" "$OUT/$k.xlsx")
    wall[$k]+="$w "
    cpu[$k]+="$c "
  done
done
m() { tr ' ' '\n' <<<"$1" | grep . | median; }
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores; medians of $ROUNDS alternating rounds"
printf "%-34s %8s %8s\n" "" "wall s" "CPU s"
for k in big big.enc one one.enc; do
  printf "%-34s %8s %8s\n" "$k.xlsx" "$(m "${wall[$k]}")" "$(m "${cpu[$k]}")"
done
awk -v p="$(m "${wall[big]}")" -v e="$(m "${wall[big.enc]}")" -v o="$(m "${wall[one]}")" -v oe="$(m "${wall[one.enc]}")" \
  -v cp="$(m "${cpu[big]}")" -v ce="$(m "${cpu[big.enc]}")" -v co="$(m "${cpu[one]}")" -v coe="$(m "${cpu[one.enc]}")" \
  'BEGIN{printf "fixed cost of the password (spin loops): %.2f s wall, %.2f s CPU\n", oe - o, coe - co;
         printf "encrypted / plain, fixed cost taken off: %.2fx wall, %.2fx CPU\n", (e - (oe - o)) / p, (ce - (coe - co)) / cp}'
