#!/usr/bin/env bash
# Builds Quorvane and starts it on the folders given (or a new-tab page).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/build.sh" >&2
exec "$here/${QUORVANE_BUILD_DIR:-build}/quorvane" "$@"
