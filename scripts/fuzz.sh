#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*.cpp, clang-16 with libFuzzer, ASan and
# UBSan) into build-fuzz/ and runs them.
#
#   scripts/fuzz.sh --seeds [TARGET...]      each target over its seeds once
#   scripts/fuzz.sh [--time S | --runs N] [TARGET...]
#                                            fuzz each target in turn, for S
#                                            seconds (default 60) or N runs
#
# Seeds are fuzz/seeds/<target>/; what a run learns goes to
# build-fuzz/corpus/<target>/, and crashing inputs to
# build-fuzz/artifacts/<target>/ (slow ones too, not counted as crashes).
# Ends with a line per target: executions, executions per second, coverage
# and crashes. Fails when a target crashed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_DIR:-$root/build-fuzz}
mode=fuzz
limit=(-max_total_time=60)
targets=()
while [ $# -gt 0 ]; do
  case $1 in
    --seeds) mode=seeds ;;
    --time) limit=(-max_total_time="$2"); shift ;;
    --runs) limit=(-runs="$2"); shift ;;
    -h|--help) sed -n '2,14p' "$0"; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

# The front end is never built here: the targets do not carry it.
cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DDALVERO_BUILD_FUZZ=ON -DDALVERO_BUILD_SHELL=OFF -DDALVERO_BUILD_TESTS=OFF >/dev/null
cmake --build "$out" -j2 --target "${targets[@]}"

# Leaks are findings too; a slow input is one past 20 s.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
common=(-rss_limit_mb=2048 -timeout=20 -max_len=262144)

summary=()
failed=0
for t in "${targets[@]}"; do
  seeds="$root/fuzz/seeds/$t"
  if [ "$mode" = seeds ]; then
    # Files given one by one are each run once, without fuzzing.
    mapfile -t files < <(find "$seeds" -type f | sort)
    if "$out/fuzz/$t" "${common[@]}" "${files[@]}" >"$out/$t.seeds.log" 2>&1; then
      summary+=("$t: ${#files[@]} seeds ok")
    else
      summary+=("$t: FAILED on a seed (see $out/$t.seeds.log)")
      failed=1
    fi
    continue
  fi
  corpus="$out/corpus/$t"
  artifacts="$out/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  touch "$out/$t.started"
  echo "== $t"
  set +e
  "$out/fuzz/$t" "${common[@]}" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/" \
    "$corpus" "$seeds" 2>&1 | tee "$out/$t.log" | grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|==[0-9]+==ERROR|SUMMARY)'
  status=${PIPESTATUS[0]}
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$t.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$t.log")
  cov=$(grep -oE 'cov: [0-9]+ ft: [0-9]+' "$out/$t.log" | tail -1)
  crashes=$(find "$artifacts" -type f -newer "$out/$t.started" ! -name "slow-unit-*" | wc -l)
  [ "$status" -eq 0 ] || failed=1
  summary+=("$t: ${execs:-?} executions, ${rate:-?} exec/s, ${cov:-no coverage line}, ${crashes} crash inputs, exit ${status}")
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
exit $failed
