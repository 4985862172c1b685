#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz/ (or $QUORVANE_FUZZ_DIR) and runs each over
# its corpus in fuzz/corpus/<target>/, then for FUZZ_SECONDS (default 20) of new inputs. A crash
# stops the script; libFuzzer leaves the input as build-fuzz/crashes/<target>/crash-*.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
dir=${QUORVANE_FUZZ_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-20}
jobs=${FUZZ_BUILD_JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_FUZZ=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=${QUORVANE_WERROR:-OFF} >/dev/null
cmake --build "$dir" -j"$jobs" --target fuzz_all

# The targets run side by side; each writes its log to build-fuzz/logs/<target>.log.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0
mkdir -p "$dir/logs"
pids=()
targets=()
for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  program="$dir/fuzz/fuzz_$target"
  crashes="$dir/crashes/$target"
  found="$dir/found/$target"  # new inputs the run found; the checked-in corpus stays as it is
  mkdir -p "$crashes" "$found"
  (
    "$program" -runs=0 "$corpus" &&
      "$program" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$crashes/" "$found" "$corpus"
  ) >"$dir/logs/$target.log" 2>&1 &
  pids+=($!)
  targets+=("$target")
done
failed=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${targets[$i]}: $(grep -Eo 'Done [0-9]+ runs' "$dir/logs/${targets[$i]}.log" | tail -1)"
  else
    echo "fuzz ${targets[$i]}: FAILED (see $dir/logs/${targets[$i]}.log)" >&2
    tail -n 40 "$dir/logs/${targets[$i]}.log" >&2
    failed=1
  fi
done
exit $failed
