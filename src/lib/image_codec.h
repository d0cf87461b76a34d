// PNG and JPEG encoding and JPEG decoding in memory (libpng, libjpeg).
// Codec failures come back as the codec's own message. Stateless and
// thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "lib/result.h"

namespace Lib {

// 8-bit pixels, rows top to bottom, `channels` bytes per pixel: 1 grey,
// 3 RGB, 4 RGBA.
struct Image {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::string pixels;
};

// An RGBA image of the given size with every pixel transparent black.
Result<Image> NewTransparentImage(int width, int height);

// A PNG file of an RGBA image, 8 bits per channel, default compression.
Result<std::string> EncodePNG(const Image& image);

// Decodes a JPEG file into grey or RGB pixels.
Result<Image> DecodeJPEG(std::string_view data);

// A JPEG file of a grey or RGB image at `quality` (1-100).
Result<std::string> EncodeJPEG(const Image& image, int quality);

}  // namespace Lib
