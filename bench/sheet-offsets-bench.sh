#!/usr/bin/env bash
# Sheet-offsets benchmark: what an open of a workbook of 20 sheets x 20,000 numbers reads
# from its file, and how long it takes, with the directory's offsets right (the sheets read
# at their offsets) and the same workbook with them zeroed (read in stream order). Either
# way the reader should read the stream about once: the ratio of bytes read to the file's
# size near 1. Medians of 5 alternating rounds of the open (one thread), wall and CPU.
# usage: bench/sheet-offsets-bench.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build}
cmake --build "$BUILD" -j3 --target xls-bytes-read >/dev/null
OUT="$BUILD/bench"
mkdir -p "$OUT"
right="$OUT/offsets-20x20000-right.xls" zeroed="$OUT/offsets-20x20000-zeroed.xls"
[ -f "$right" ] || /usr/bin/python3 bench/make_sheets_xls.py "$right" 20 20000
[ -f "$zeroed" ] || /usr/bin/python3 bench/make_sheets_xls.py "$zeroed" 20 20000 --zero-offsets
echo "machine load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
"$BUILD/bench/xls-bytes-read" --rounds 5 "$right" "$zeroed"
