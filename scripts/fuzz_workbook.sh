#!/bin/sh
# Builds the workbook reader / number-format fuzz target with clang and
# libFuzzer (ASan + UBSan) and runs it for a bounded time.
# Usage: scripts/fuzz_workbook.sh [seconds, default 120]
# Needs clang-16 and libclang-rt-16-dev (developer tools, not program
# dependencies). Not part of the normal build.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_DIR:-$root/build-fuzz}
seconds=${1:-120}
cxx=${CXX:-clang++-16}
mkdir -p "$out/corpus" "$out/seeds"

# libstdc++ 12 offers <expected> only when __cpp_concepts says C++20
# concepts are complete; clang 16 implements what <expected> uses.
"$cxx" -std=c++2b -U__cpp_concepts -D__cpp_concepts=202002L -O1 -g \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I"$root/src" \
  "$root/fuzz/workbook_fuzz.cpp" "$root/src/platform/workbook_reader.cpp" "$root/src/platform/number_format.cpp" \
  $(pkg-config --cflags --libs libzip expat) -o "$out/workbook_fuzz"

# Seeds: the fixture workbooks (first byte 1) and format codes (first byte 0).
for f in "$root"/tests/data/workbooks/*.xlsx; do
  { printf '\001'; cat "$f"; } > "$out/seeds/$(basename "$f")"
done
i=0
for code in '#,##0.00;[Red]-#,##0.00' 'yyyy-mm-dd hh:mm:ss.00 AM/PM' '[h]:mm;@' '# ??/??' '0.00E+00' \
            '[>=100]"big"\;* 0;[<0]"neg";_(@_)' '[$€-407]#,##0,,' 'dddd mmmm d yy'; do
  i=$((i + 1))
  { printf '\000'; printf '%s' "$code"; } > "$out/seeds/code$i"
done

"$out/workbook_fuzz" -max_total_time="$seconds" -max_len=200000 -rss_limit_mb=1024 -timeout=20 \
  -print_final_stats=1 -artifact_prefix="$out/" "$out/corpus" "$out/seeds"
