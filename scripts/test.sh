#!/usr/bin/env bash
# Builds everything and runs every test; tests that need a display get a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
dir=${QUORVANE_BUILD_DIR:-build}
xvfb_pid=
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ] && continue
    Xvfb :$n -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done
    break
  done
fi
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null || true' EXIT
export LIBGL_ALWAYS_SOFTWARE=1
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"
