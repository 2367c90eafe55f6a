#!/usr/bin/env bash
# Installs what is missing, builds (normal and ASan+UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
qv_install_deps

JOBS=${JOBS:-8}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 600)

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-asan -j"$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$JOBS" --timeout 900)

# The reader's tests under ThreadSanitizer (each thread count forced), xlr-dump writing a
# large sheet with its workers, and every corpus file read on one thread and on four; the
# application is left out, so that this stays a few minutes.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BUILD_APP=OFF -DQV_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
cmake --build build-tsan -j"$JOBS"
for t in build-tsan/tests/test_xlr_*; do
  [ -x "$t" ] || continue
  echo "TSan: $t"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$t" --gtest_brief=1
done
echo "TSan: xlr-dump"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  /usr/bin/python3 tests/dump/check_dump_cores.py build-tsan/tools/xlr-dump build-tsan/dump-cores
echo "TSan: the corpus on one thread and on four"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  /usr/bin/python3 tests/dump/check_dump_threads.py build-tsan/tools/xlr-dump "${QV_SHARED:-../shared}/corpus/files"
echo "All tests passed."
