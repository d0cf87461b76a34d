// .xz compression of database images: one stream, one block, CRC64, LZMA2
// with lc 3, lp 0, pb 2 and an 8 MiB dictionary. The match finder, mode and
// nice length only trade speed for size; the defaults (fast mode, HC4,
// nice 16, depth 2) took about 0.2x the CPU time of `xz -6` for 1.2x its
// size on a 50 MB dashboard database (bench/protected_files_bench.cpp).
// Stateless, thread-safe.
#pragma once

#include <lzma.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

struct XzSettings {
  lzma_mode mode = LZMA_MODE_FAST;
  lzma_match_finder matchFinder = LZMA_MF_HC4;
  std::uint32_t niceLength = 16;
  std::uint32_t depth = 2;  // match finder search depth
};

Result<std::string> XzCompress(std::string_view data, const XzSettings& settings = {});

// Decompresses one .xz stream. A stream whose index declares more than
// `max_size` bytes is refused before anything is allocated; one that
// produces other than what its index declares, or has trailing bytes, is an
// error.
Result<std::string> XzDecompress(std::string_view xz, std::uint64_t max_size);

}  // namespace Lib
