#!/usr/bin/env bash
# Runs the fuzzers in the background-friendly fork mode (crashes are kept and fuzzing goes on).
#   fuzz/run.sh <target> <seconds> <processes>      e.g. fuzz/run.sh fuzz-open-pkg 1800 4
# Build first (see fuzz/CMakeLists.txt). Work folders: build-fuzz/fuzz-work/<target>/
# (corpus/ grows, artifacts/ holds crash-*, timeout-*, oom-* inputs). The seeds come from the
# real-file corpus the build was configured with (its QV_SHARED_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/corpus.sh
target=${1:-fuzz-open-pkg}
seconds=${2:-600}
procs=${3:-4}
build=${BUILD:-build-fuzz}
shared=$(qv_shared_dir "$build")
[ -d "$build/seeds/pkg" ] && [ -d "$build/seeds/xls" ] && [ -d "$build/seeds/enc" ] || /usr/bin/python3 fuzz/make_seeds.py "$shared" "$build/seeds"
work=$build/fuzz-work/$target
mkdir -p "$work/corpus" "$work/artifacts"
dict=(-dict=fuzz/package.dict)
case $target in
  fuzz-xml) seeds=("$build/seeds/xml") maxlen=65536 ;;
  fuzz-open-xls) seeds=("$build/seeds/xls" fuzz/regressions) maxlen=400000 dict=() ;;
  fuzz-biff5) seeds=("$shared/corpus/files/biff5") maxlen=300000 ;;
  fuzz-biff2to4) seeds=("$shared/corpus/files/biff2" "$shared/corpus/files/biff3" "$shared/corpus/files/biff4"
                        "$shared/corpus/files/edge") maxlen=300000 ;;
  fuzz-biff8) seeds=("$shared/corpus/files/biff8" "$shared/corpus/files/xls-enc" fuzz/regressions) maxlen=300000 ;;
  fuzz-crypt)
    [ -d "$build/seeds/crypt" ] || "$build/fuzz/make-crypt-seeds" "$shared" "$build/seeds/crypt"
    seeds=("$build/seeds/crypt") maxlen=65536 dict=(-dict=fuzz/crypt.dict) ;;
  fuzz-open-password) seeds=("$build/seeds/enc") maxlen=300000 ;;
  *) seeds=("$build/seeds/pkg" "$build/seeds/raw" fuzz/regressions) maxlen=300000 ;;
esac
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/fuzz/$target" -fork="$procs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 \
  -max_len="$maxlen" ${dict[@]+"${dict[@]}"} -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "${seeds[@]}"
