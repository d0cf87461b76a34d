#include "lib/xz.h"

#include <optional>

#include "lib/fill_string.h"

namespace Lib {

namespace {

constexpr std::uint32_t kDictionarySize = 8u << 20;
// Enough for the 8 MiB dictionary; refuses streams that ask for far more.
constexpr std::uint64_t kDecoderMemoryLimit = 128u << 20;

std::string XzError(lzma_ret ret) {
  switch (ret) {
    case LZMA_MEM_ERROR:
      return "xz: out of memory";
    case LZMA_MEMLIMIT_ERROR:
      return "xz: stream needs too much memory";
    case LZMA_FORMAT_ERROR:
      return "xz: not an .xz stream";
    case LZMA_OPTIONS_ERROR:
      return "xz: unsupported options";
    case LZMA_DATA_ERROR:
      return "xz: corrupt data";
    case LZMA_BUF_ERROR:
      return "xz: unexpected end of input";
    default:
      return "xz: error " + std::to_string(static_cast<int>(ret));
  }
}

// Uncompressed size recorded in the index at the end of the stream.
std::optional<std::uint64_t> DeclaredSize(std::string_view xz) {
  if (xz.size() < 2 * LZMA_STREAM_HEADER_SIZE) return std::nullopt;
  const auto* end = reinterpret_cast<const std::uint8_t*>(xz.data()) + xz.size();
  lzma_stream_flags footer;
  if (lzma_stream_footer_decode(&footer, end - LZMA_STREAM_HEADER_SIZE) != LZMA_OK ||
      footer.backward_size > xz.size() - 2 * LZMA_STREAM_HEADER_SIZE)
    return std::nullopt;
  lzma_index* index = nullptr;
  std::uint64_t memory_limit = 1u << 20;
  std::size_t pos = 0;
  if (lzma_index_buffer_decode(&index, &memory_limit, nullptr, end - LZMA_STREAM_HEADER_SIZE - footer.backward_size,
                               &pos, footer.backward_size) != LZMA_OK)
    return std::nullopt;
  const std::uint64_t size = lzma_index_uncompressed_size(index);
  lzma_index_end(index, nullptr);
  return size;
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
  lzma_ret ret = LZMA_OK;
  std::string out = FillString(lzma_stream_buffer_bound(data.size()), [&](char* p, std::size_t n) {
    std::size_t written = 0;
    ret = lzma_stream_buffer_encode(const_cast<lzma_filter*>(filters), LZMA_CHECK_CRC64, nullptr,
                                    reinterpret_cast<const std::uint8_t*>(data.data()), data.size(),
                                    reinterpret_cast<std::uint8_t*>(p), &written, n);
    return written;
  });
  if (ret != LZMA_OK) return Fail(XzError(ret));
  return out;
}

Result<std::string> XzDecompress(std::string_view xz, std::uint64_t max_size) {
  // The size comes from the stream's own index and is checked before the
  // output is allocated; the decoder then holds the stream to it.
  auto declared = DeclaredSize(xz);
  if (!declared) return Fail(XzError(LZMA_DATA_ERROR));
  if (*declared > max_size) return Fail("database image larger than " + std::to_string(max_size) + " bytes");

  Stream stream;
  if (lzma_ret ret = lzma_stream_decoder(&stream.s, kDecoderMemoryLimit, 0); ret != LZMA_OK) return Fail(XzError(ret));
  stream.s.next_in = reinterpret_cast<const std::uint8_t*>(xz.data());
  stream.s.avail_in = xz.size();
  lzma_ret ret = LZMA_OK;
  std::string out = FillString(*declared, [&](char* p, std::size_t n) {
    stream.s.next_out = reinterpret_cast<std::uint8_t*>(p);
    stream.s.avail_out = n;
    ret = lzma_code(&stream.s, LZMA_FINISH);
    const std::size_t produced = n - stream.s.avail_out;
    while (ret == LZMA_OK) {  // output full: the rest of the stream may not add to it
      std::uint8_t extra;
      stream.s.next_out = &extra;
      stream.s.avail_out = 1;
      ret = lzma_code(&stream.s, LZMA_FINISH);
      if (stream.s.avail_out == 0) ret = LZMA_DATA_ERROR;
    }
    return produced;
  });
  if (ret != LZMA_STREAM_END) return Fail(XzError(ret));
  if (out.size() != *declared) return Fail(XzError(LZMA_DATA_ERROR));
  if (stream.s.avail_in != 0) return Fail("xz: trailing data after the stream");
  return out;
}

}  // namespace Lib
