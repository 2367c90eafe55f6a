# Sourced by test.sh and the benchmark and fuzz scripts: the real-file corpus a build folder
# was configured with (the CMake cache variable QV_SHARED_DIR, see CMakeLists.txt).
# qv_shared_dir BUILD_DIR prints that folder; when the build has no corpus it says so on
# stderr and fails.
qv_shared_dir() {
  local build=$1 dir
  dir=$(sed -n 's/^QV_SHARED_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  if [ -z "$dir" ]; then
    echo "$build is not a configured build folder (no QV_SHARED_DIR in its CMakeCache.txt)" >&2
    return 1
  fi
  if [ ! -f "$dir/corpus/MANIFEST.tsv" ]; then
    echo "not run: real-file corpus not found at $dir (no corpus/MANIFEST.tsv there); set QV_SHARED_DIR" \
      "(QV_SHARED_DIR=DIR ./test.sh, or cmake -B $build -DQV_SHARED_DIR=DIR) to run it" >&2
    return 1
  fi
  echo "$dir"
}
