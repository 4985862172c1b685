#!/usr/bin/env bash
# Compiles every source of src/ and paint/ for Windows (MinGW-w64, syntax and warnings only), so
# that the Windows sources and the portable code keep compiling there. Prints each failing file
# with the compiler's message; exits non-zero on any failure.
#
# Left out: *_posix.cpp (the Linux sources); the embedded font sources the build generates (plain
# byte arrays, not in the tree); and the shell sources that need SDL's own Windows headers (Debian's
# carry the Linux SDL_config.h, whose X11 window-system header MinGW lacks):
#   src/shell/window_level.cpp
#
# Usage: scripts/check-windows.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-${QUORVANE_BUILD_DIR:-$root/build}}
compiler=${QUORVANE_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
if ! command -v "$compiler" >/dev/null; then
  echo "check-windows: $compiler not found (scripts/install-deps.sh installs it)" >&2
  exit 1
fi

# The Debian headers of the libraries, and only those: /usr/include as a whole would bring the C
# library's headers in place of MinGW's.
headers=$build/windows-include
rm -rf "$headers"
mkdir -p "$headers/SDL2"
ln -s /usr/include/fmt /usr/include/nlohmann /usr/include/imgui "$headers/"
ln -s /usr/include/freetype2/freetype /usr/include/freetype2/ft2build.h "$headers/"
ln -s /usr/include/x86_64-linux-gnu/curl "$headers/"
ln -s /usr/include/png.h /usr/include/pngconf.h /usr/include/pnglibconf.h "$headers/"
# SDL's configuration header lives in the multiarch folder; it is reached as <SDL2/...>.
for f in /usr/include/SDL2/* /usr/include/x86_64-linux-gnu/SDL2/_real_SDL_config.h; do
  ln -s "$f" "$headers/SDL2/"
done

# As a Windows build defines them (CMakeLists.txt): the wide-character API, and NOMINMAX because
# std::min / std::max follow <windows.h> in the Windows sources. Warnings count as failures.
flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror
  -DUNICODE -D_UNICODE -DNOMINMAX
  -I"$root/src" -I"$root" -isystem "$headers" -isystem "$headers/imgui" -isystem "$headers/SDL2")

logs=$build/windows-logs
rm -rf "$logs"
mkdir -p "$logs"
cd "$root"
left_out=(src/shell/window_level.cpp)
mapfile -t sources < <(find src paint -name '*.cpp' ! -name '*_posix.cpp' | sort | grep -vxF -f <(printf '%s\n' "${left_out[@]}"))

# The options go in a response file, quoted for the compiler, so that the parallel jobs share them.
for f in "${flags[@]}"; do printf '"%s"\n' "$f"; done >"$logs/options"
compile_one() {
  local log=$logs/$(echo "$1" | tr '/' '_').log
  "$compiler" @"$logs/options" "$1" >"$log" 2>&1 || touch "$log.failed"
}
export -f compile_one
export compiler logs
printf '%s\n' "${sources[@]}" | xargs -P "$(nproc)" -I{} bash -c 'compile_one "$1"' _ {}

failed=0
for source in "${sources[@]}"; do
  log=$logs/$(echo "$source" | tr '/' '_').log
  if [ -e "$log.failed" ]; then
    failed=$((failed + 1))
    echo "FAILED: $source"
    cat "$log"
    echo
  fi
done
echo "check-windows: ${#sources[@]} sources, $failed failed"
[ "$failed" -eq 0 ]
