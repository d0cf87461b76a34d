// The image cache: blank PNGs and re-encoded JPEG data URLs written as
// files of the user's own cache folder, addressed under the asset origin.
// Files are never removed, listed or reused: names are fresh random keys,
// so concurrent calls write different files. Thread-safe.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

struct ImageCache {
  std::filesystem::path folder;  // created (0700) by the first write
  std::string origin;            // addresses are origin + "/" + file name
};

// $XDG_CACHE_HOME/dalvero/images, or ~/.cache/dalvero/images when the
// variable is unset or not absolute. Not created here.
Result<std::filesystem::path> UserImageCacheFolder();

// A transparent black PNG of the truncated width and height (their
// magnitudes: a negative size spans from that value to 0). Returns the
// file's address, or the error text; an image the encoder refuses (zero
// width or height) leaves the empty file behind.
std::string NewImg(const ImageCache& cache, double width, double height);

// Stores the JPEG of a "type,base64" data URL re-encoded at quality 100.
// Returns the file's address, "Invalid data URL" when the text does not
// have exactly one ",", or the error text of the decoding or the file.
std::string WriteToCache(const ImageCache& cache, std::string_view data_url);

// The Base64 of a cached file named by its address ("/name" or origin +
// "/name"); an empty text for anything else or any failure. Only plain
// file names of the cache folder are read.
std::string FetchImgToBase64Local(const ImageCache& cache, std::string_view address);

}  // namespace Lib
