#include "lib/xz.h"

#include <algorithm>

namespace Lib {

namespace {

constexpr std::uint32_t kDictionarySize = 8u << 20;
// Enough for the 8 MiB dictionary; refuses streams that ask for far more.
constexpr std::uint64_t kDecoderMemoryLimit = 128u << 20;

std::string XzError(lzma_ret ret) {
  switch (ret) {
    case LZMA_MEM_ERROR: return "xz: out of memory";
    case LZMA_MEMLIMIT_ERROR: return "xz: stream needs too much memory";
    case LZMA_FORMAT_ERROR: return "xz: not an .xz stream";
    case LZMA_OPTIONS_ERROR: return "xz: unsupported options";
    case LZMA_DATA_ERROR: return "xz: corrupt data";
    case LZMA_BUF_ERROR: return "xz: unexpected end of input";
    default: return "xz: error " + std::to_string(static_cast<int>(ret));
  }
}

struct Stream {
  lzma_stream s = LZMA_STREAM_INIT;
  ~Stream() { lzma_end(&s); }
};

}  // namespace

Result<std::string> XzCompress(std::string_view data, const XzSettings& settings) {
  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6) != 0) return Fail(XzError(LZMA_OPTIONS_ERROR));
  options.dict_size = kDictionarySize;
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.mode = settings.mode;
  options.mf = settings.matchFinder;
  options.nice_len = settings.niceLength;
  options.depth = settings.depth;
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

  // The single-call encoder writes the whole input as one block.
  std::string out(lzma_stream_buffer_bound(data.size()), '\0');
  std::size_t written = 0;
  const lzma_ret ret = lzma_stream_buffer_encode(
      const_cast<lzma_filter*>(filters), LZMA_CHECK_CRC64, nullptr, reinterpret_cast<const std::uint8_t*>(data.data()),
      data.size(), reinterpret_cast<std::uint8_t*>(out.data()), &written, out.size());
  if (ret != LZMA_OK) return Fail(XzError(ret));
  out.resize(written);
  return out;
}

Result<std::string> XzDecompress(std::string_view xz, std::uint64_t max_size) {
  Stream stream;
  if (lzma_ret ret = lzma_stream_decoder(&stream.s, kDecoderMemoryLimit, 0); ret != LZMA_OK) return Fail(XzError(ret));
  stream.s.next_in = reinterpret_cast<const std::uint8_t*>(xz.data());
  stream.s.avail_in = xz.size();

  // Grow the output as it is produced, one byte past the limit at most, so
  // an oversized image is detected without ever being held.
  const std::uint64_t cap = max_size + 1;
  std::string out;
  std::uint64_t size = std::min<std::uint64_t>(cap, std::max<std::uint64_t>(xz.size() * 4, 1u << 16));
  for (;;) {
    const std::size_t used = out.size() - (out.empty() ? 0 : stream.s.avail_out);
    out.resize(size);
    stream.s.next_out = reinterpret_cast<std::uint8_t*>(out.data()) + used;
    stream.s.avail_out = out.size() - used;
    const lzma_ret ret = lzma_code(&stream.s, LZMA_FINISH);
    const std::uint64_t produced = out.size() - stream.s.avail_out;
    if (produced > max_size) return Fail("database image larger than " + std::to_string(max_size) + " bytes");
    if (ret == LZMA_STREAM_END) {
      if (stream.s.avail_in != 0) return Fail("xz: trailing data after the stream");
      out.resize(produced);
      return out;
    }
    if (ret != LZMA_OK) return Fail(XzError(ret));
    if (stream.s.avail_out != 0) return Fail(XzError(LZMA_BUF_ERROR));
    size = std::min<std::uint64_t>(cap, size * 2);
  }
}

}  // namespace Lib
