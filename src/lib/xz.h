// .xz compression of database images: one stream, one block, CRC64, LZMA2
// with lc 3, lp 0, pb 2 and an 8 MiB dictionary. The match finder, mode and
// nice length only trade speed for size; the defaults were chosen with
// bench/protected_files_bench.cpp. Stateless, thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <lzma.h>

#include "lib/result.h"

namespace Lib {

struct XzSettings {
  lzma_mode mode = LZMA_MODE_FAST;
  lzma_match_finder matchFinder = LZMA_MF_HC4;
  std::uint32_t niceLength = 32;
  std::uint32_t depth = 0;  // 0: the encoder's default for the match finder
};

Result<std::string> XzCompress(std::string_view data, const XzSettings& settings = {});

// Decompresses one .xz stream. Output beyond `max_size` bytes is refused
// before it is allocated; trailing bytes after the stream are an error.
Result<std::string> XzDecompress(std::string_view xz, std::uint64_t max_size);

}  // namespace Lib
