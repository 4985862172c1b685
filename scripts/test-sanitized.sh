#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers into build-asan/ (or
# $QUORVANE_ASAN_DIR) and runs every test there, the end-to-end runs of the program included.
# Any report fails the run; leaks inside system libraries are suppressed by name in
# scripts/lsan-suppressions.txt. `-R regex` and other arguments pass to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${QUORVANE_ASAN_DIR:-build-asan}
# Less optimisation and line tables only: the reports name files and lines, and the build takes
# far less time than with full debug information.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DQUORVANE_SANITIZE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${QUORVANE_WERROR:-OFF} >/dev/null
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1}
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Mesa unloads its software driver when the window closes; what the driver keeps for good would
# then show up as leaks of an unknown module, which no suppression can name. Loaded in advance,
# the driver stays, and what it keeps stays reachable. (The sanitizer runtime then no longer comes
# first, which is harmless here.)
driver=/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so
if [ -e "$driver" ]; then
  export LD_PRELOAD=$driver${LD_PRELOAD:+:$LD_PRELOAD}
  ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0
fi
# The window tests feed the shell timed input; test.sh gives a failed test one more run.
QUORVANE_BUILD_DIR=$dir exec scripts/test.sh "$@"
