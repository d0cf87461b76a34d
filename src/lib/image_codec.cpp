#include "lib/image_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>
#include <png.h>

namespace Lib {

namespace {

// Allocation of a caller-sized buffer: a huge size is an error, not a crash.
bool Allocate(std::string& buffer, std::size_t size) {
  try {
    buffer.assign(size, '\0');
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::string SizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

bool PixelsMatch(const Image& image) {
  return image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) *
                                    static_cast<std::size_t>(image.channels);
}

// --- PNG ---------------------------------------------------------------------

struct PngState {
  std::string out;
  std::string error;
};

void PngError(png_structp png, png_const_charp message) {
  static_cast<PngState*>(png_get_error_ptr(png))->error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<PngState*>(png_get_io_ptr(png));
  try {
    state->out.append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    PngError(png, "out of memory");
  }
}

void PngFlush(png_structp) {}

// --- JPEG --------------------------------------------------------------------

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegExit(j_common_ptr info) {
  auto* error = reinterpret_cast<JpegError*>(info->err);
  info->err->format_message(info, error->message);
  std::longjmp(error->jump, 1);
}

void JpegSilence(j_common_ptr, int) {}

// Decoding state lives on the heap so that nothing the jump skips over is
// left half-updated in registers.
struct JpegDecode {
  jpeg_decompress_struct info{};
  JpegError error{};
  Image image;
  bool too_large = false;
};

struct JpegEncode {
  jpeg_compress_struct info{};
  JpegError error{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

}  // namespace

Result<Image> NewTransparentImage(int width, int height) {
  Image image{width, height, 4, {}};
  if (width < 0 || height < 0) return Fail("image: invalid size " + SizeText(width, height));
  if (!Allocate(image.pixels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4))
    return Fail("image: out of memory for " + SizeText(width, height));
  return image;
}

Result<std::string> EncodePNG(const Image& image) {
  if (image.channels != 4) return Fail("png: only RGBA images are written");
  if (image.width <= 0 || image.height <= 0)
    return Fail("png: invalid format: invalid image size: " + SizeText(image.width, image.height));
  if (!PixelsMatch(image)) return Fail("png: pixel data does not match the image size");
  auto state = std::make_unique<PngState>();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, state.get(), PngError, PngWarning);
  if (png == nullptr) return Fail("png: cannot create encoder");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return Fail("png: cannot create encoder");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return Fail("png: " + state->error);
  }
  png_set_write_fn(png, state.get(), PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
  for (int y = 0; y < image.height; ++y)
    png_write_row(png, reinterpret_cast<png_const_bytep>(image.pixels.data() + stride * static_cast<std::size_t>(y)));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::move(state->out);
}

Result<Image> DecodeJPEG(std::string_view data) {
  auto d = std::make_unique<JpegDecode>();
  d->info.err = jpeg_std_error(&d->error.mgr);
  d->error.mgr.error_exit = JpegExit;
  d->error.mgr.emit_message = JpegSilence;
  if (setjmp(d->error.jump)) {
    jpeg_destroy_decompress(&d->info);
    if (d->too_large) return Fail("jpeg: image too large");
    return Fail(std::string("jpeg: ") + d->error.message);
  }
  jpeg_create_decompress(&d->info);
  jpeg_mem_src(&d->info, reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned long>(data.size()));
  jpeg_read_header(&d->info, TRUE);
  d->info.out_color_space = d->info.jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&d->info);
  Image& image = d->image;
  image.width = static_cast<int>(d->info.output_width);
  image.height = static_cast<int>(d->info.output_height);
  image.channels = d->info.output_components;
  const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
  if (!Allocate(image.pixels, stride * static_cast<std::size_t>(image.height))) {
    d->too_large = true;
    std::longjmp(d->error.jump, 1);
  }
  while (d->info.output_scanline < d->info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(image.pixels.data() + stride * d->info.output_scanline);
    jpeg_read_scanlines(&d->info, &row, 1);
  }
  jpeg_finish_decompress(&d->info);
  jpeg_destroy_decompress(&d->info);
  return std::move(d->image);
}

Result<std::string> EncodeJPEG(const Image& image, int quality) {
  if (image.channels != 1 && image.channels != 3) return Fail("jpeg: only grey and RGB images are written");
  if (image.width <= 0 || image.height <= 0)
    return Fail("jpeg: invalid image size " + SizeText(image.width, image.height));
  if (!PixelsMatch(image)) return Fail("jpeg: pixel data does not match the image size");
  auto e = std::make_unique<JpegEncode>();
  e->info.err = jpeg_std_error(&e->error.mgr);
  e->error.mgr.error_exit = JpegExit;
  e->error.mgr.emit_message = JpegSilence;
  if (setjmp(e->error.jump)) {
    jpeg_destroy_compress(&e->info);
    std::free(e->buffer);
    return Fail(std::string("jpeg: ") + e->error.message);
  }
  jpeg_create_compress(&e->info);
  jpeg_mem_dest(&e->info, &e->buffer, &e->size);
  e->info.image_width = static_cast<JDIMENSION>(image.width);
  e->info.image_height = static_cast<JDIMENSION>(image.height);
  e->info.input_components = image.channels;
  e->info.in_color_space = image.channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&e->info);
  jpeg_set_quality(&e->info, quality, TRUE);
  jpeg_start_compress(&e->info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
  while (e->info.next_scanline < e->info.image_height) {
    auto* row = reinterpret_cast<JSAMPROW>(const_cast<char*>(image.pixels.data() + stride * e->info.next_scanline));
    jpeg_write_scanlines(&e->info, &row, 1);
  }
  jpeg_finish_compress(&e->info);
  jpeg_destroy_compress(&e->info);
  std::string out(reinterpret_cast<const char*>(e->buffer), e->size);
  std::free(e->buffer);
  return out;
}

}  // namespace Lib
