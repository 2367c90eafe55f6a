#!/usr/bin/env bash
# Installs what is missing, then builds and runs the tests in three stages, stopping at the
# first that fails: build/ (warnings as errors), build-asan/ (ASan+UBSan) and build-tsan/
# (ThreadSanitizer: the reader and the catalogue's reading).
# The real-file corpus: QV_SHARED_DIR=DIR ./test.sh, else the build's default (see CMakeLists.txt).
set -euo pipefail
if [ -n "${QV_SHARED_DIR:-}" ]; then corpus=(-DQV_SHARED_DIR="$(realpath -m -- "$QV_SHARED_DIR")"); else corpus=(-UQV_SHARED_DIR); fi
cd "$(dirname "$0")"
source tools/deps.sh
source tools/corpus.sh
qv_install_deps "${QV_APP_PACKAGES[@]}" "${QV_TEST_PACKAGES[@]}"

JOBS=${JOBS:-8}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON "${corpus[@]}"
cmake --build build -j"$JOBS"
(cd build && ctest --output-on-failure -j"$JOBS" --timeout 600)

# The configure of build/ said whether the corpus is there; the others need not repeat it.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON -DQV_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DQV_CORPUS_WARN=OFF "${corpus[@]}"
cmake --build build-asan -j"$JOBS"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$JOBS" --timeout 900)

# The reader's tests under ThreadSanitizer (each thread count forced), the catalogue's
# reading tests (its long-work thread, the thread that frees an old catalogue, its rows read
# on a worker; offscreen), xlr-dump writing a large sheet with its workers, and every corpus
# file read on one thread and on four. Only what these need is built, so that this stays a
# few minutes.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TSAN=ON -DQV_BUILD_APP=ON -DQV_WERROR=ON \
  -DCMAKE_CXX_COMPILER=clang++ -DQV_CORPUS_WARN=OFF "${corpus[@]}"
tsan_tests=(test_xlr_core test_xlr_ole2 test_xlr_model test_xlr_xml test_xlr_ooxml test_xlr_biff test_xlr_crypt
  test_xlr_file)
cmake --build build-tsan -j"$JOBS" --target xlr-dump test_app_core test_app_ui "${tsan_tests[@]}"
for t in "${tsan_tests[@]}"; do
  echo "TSan: $t"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "build-tsan/tests/$t" --gtest_brief=1
done
echo "TSan: the catalogue's reading"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" QT_QPA_PLATFORM=offscreen \
  build-tsan/tests/test_app_core --gtest_brief=1 --gtest_filter='CatalogueRead*'
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/tests/app/ui/tsan-qt.supp" \
  QT_QPA_PLATFORM=offscreen build-tsan/tests/test_app_ui --gtest_brief=1 --gtest_filter='CatalogueUiTest.*'
echo "TSan: xlr-dump"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  /usr/bin/python3 tests/dump/check_dump_cores.py build-tsan/tools/xlr-dump build-tsan/dump-cores
if [ ! -f build-tsan/corpus-not-found.txt ] && shared=$(qv_shared_dir build-tsan); then
  echo "TSan: the corpus on one thread and on four"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    /usr/bin/python3 tests/dump/check_dump_threads.py build-tsan/tools/xlr-dump "$shared/corpus/files"
fi
if [ -f build/corpus-not-found.txt ]; then
  echo "All tests that were run passed; the corpus tests were not run:"
  cat build/corpus-not-found.txt
else
  echo "All tests passed."
fi
