#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/ (or $QUORVANE_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${QUORVANE_BUILD_DIR:-build}
# QUORVANE_WERROR=ON (CI) turns warnings into errors.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE:-RelWithDebInfo} \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${QUORVANE_WERROR:-OFF} >/dev/null
cmake --build "$dir" -j"${QUORVANE_BUILD_JOBS:-$(nproc)}"
