#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvantil on the bundled sample catalogue.
set -euo pipefail
cd "$(dirname "$0")"
# Nothing is installed or built for a program that could not be shown.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorvantil needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh" >&2
  exit 1
fi
source tools/deps.sh
qv_install_deps

# A user's build, without warnings as errors, also where ./test.sh configured build/ with
# them. It is configured only then or when new, and quietly: the configure step's notes
# (such as the one about the test corpus) concern the tests, not the program.
if ! grep -qs '^QV_WERROR:BOOL=OFF$' build/CMakeCache.txt; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=OFF --log-level=ERROR
fi
cmake --build build -j"${JOBS:-8}" --target quorvantil
exec ./build/quorvantil
