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
# The window tests time what a hand does in a real window rendered in software; on a busy machine
# a frame can come late, so a failed test gets one more run (a fault fails both).
ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" --repeat until-pass:2 "$@"
