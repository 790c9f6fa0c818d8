#!/usr/bin/env bash
# Sets up, builds and starts Lumivardex. Only the two programs are built
# (not the tests), and CMake configures only when the build directory is
# new; later starts go straight to the program once it is up to date.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
cmake --build build --target Lumivardex vLumivardex
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display. Lumivardex is a desktop program: start it from a desktop session" >&2
  echo "     (or under xvfb-run for a window nobody sees)." >&2
  exit 1
fi
exec build/bin/Lumivardex "$@"
