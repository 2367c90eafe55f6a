#!/usr/bin/env bash
# Installs what is missing, builds and starts Quorvantil on the bundled sample catalogue.
set -euo pipefail
cd "$(dirname "$0")"
# Nothing is installed or built for a program that could not be shown. The check needs only
# Python's standard library; without Python it can only see that a display is named. Its
# exit status says whether the display answers; a check that fails otherwise (a Python
# traceback) is shown as what it is, and does not keep the program from starting.
why=""
if [ -x /usr/bin/python3 ]; then
  status=0
  said=$(/usr/bin/python3 tools/check_display.py 2>&1) || status=$?
  if [ "$status" -eq 3 ]; then
    why=$said
  elif [ "$status" -ne 0 ]; then
    echo "run.sh: the check of the display failed (tools/check_display.py, exit status $status); going on" \
      "without it. It said:" >&2
    printf '%s\n' "$said" >&2
  fi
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
