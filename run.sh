#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvantil on the bundled sample catalogue.
set -euo pipefail
cd "$(dirname "$0")"
# Nothing is installed or built for a program that could not be shown. The check needs only
# Python's standard library; without Python it can only see that a display is named.
why=""
if [ -x /usr/bin/python3 ]; then
  why=$(/usr/bin/python3 tools/check_display.py 2>&1) || true
elif [ -z "${DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  why="DISPLAY is not set"
fi
if [ -n "$why" ]; then
  echo "Quorvantil needs a graphical display: $why." >&2
  echo "Start it from a desktop session, or under Xvfb: xvfb-run ./run.sh (Debian package xvfb)" >&2
  exit 1
fi
source tools/deps.sh
qv_install_deps "${QV_APP_PACKAGES[@]}"

# A user's build, in its own folder (./test.sh builds build/ with other flags): without
# warnings as errors, and without the tests. It is configured when new, quietly: its
# output is shown only when it fails.
build=build-run
if [ ! -f "$build/build.ninja" ]; then
  if ! out=$(cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=OFF \
               -DBUILD_TESTING=OFF 2>&1); then
    printf '%s\n' "$out" >&2
    exit 1
  fi
fi
cmake --build "$build" -j"${JOBS:-8}" --target quorvantil
exec "./$build/quorvantil"
