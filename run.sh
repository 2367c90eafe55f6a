#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvantil on the bundled sample catalogue.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
qv_install_deps

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"${JOBS:-8}" --target quorvantil
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quorvantil needs a graphical display, and none was found (DISPLAY and WAYLAND_DISPLAY are not set)." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh" >&2
  exit 1
fi
exec ./build/quorvantil
