/*
 * Exercises the image operations NewImg, WriteToCache, FetchImgToBase64Local and FetchImgToBase64
 * through the fixture's Call, with XDG_CACHE_HOME redirected into the test's temporary folder. The
 * operations answer with addresses in the app's custom scheme, and FileOf maps each one back to a
 * file in the cache's images folder. This lets the tests decode the written files and check folder
 * permissions. A local httplib server supplies the bytes for the remote fetch.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "lib/cipher.h"
#include "lib/image_codec.h"
#include "media_test_support.h"

namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes. A missing file gives an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The image operations with XDG_CACHE_HOME pointed into the test's folder.
class ImageCacheTest : public media_test::MediaAppTest {
 protected:
  void SetUp() override {
    MediaAppTest::SetUp();
    // The previous value is kept so that TearDown can restore it, or unset the variable if there
    // was none.
    if (const char* old = ::getenv("XDG_CACHE_HOME")) old_xdg_ = old;
    ::setenv("XDG_CACHE_HOME", (temp_.path() / "cache").c_str(), 1);
  }
  void TearDown() override {
    if (old_xdg_)
      ::setenv("XDG_CACHE_HOME", old_xdg_->c_str(), 1);
    else
      ::unsetenv("XDG_CACHE_HOME");
  }

  fs::path Folder() const { return temp_.path() / "cache" / "dalvero" / "images"; }

  // The cache file an address names; fails the test for any other address.
  fs::path FileOf(const std::string& address) {
    EXPECT_TRUE(address.starts_with("dalvero://app/e")) << address;
    return Folder() / address.substr(std::string("dalvero://app/").size());
  }

  std::optional<std::string> old_xdg_;
};

TEST_F(ImageCacheTest, NewImgWritesATransparentPngInAPrivateFolder) {
  // The fractional and negative sizes are expected back as an image 2 wide and 3 high.
  std::string address = Call("NewImg", {2.9, -3.2});
  fs::path file = FileOf(address);
  EXPECT_EQ(file.extension(), ".png");
  // The file's stem must be 36 characters long. Together with the inequality check below, this
  // shows each call picks a new name.
  EXPECT_EQ(file.stem().string().size(), 36u);

  std::string png = ReadFile(file);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size())) << image.message;
  EXPECT_EQ(image.width, 2u);
  EXPECT_EQ(image.height, 3u);
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA);
  image.format = PNG_FORMAT_RGBA;
  // The buffer starts filled with 0x7f, so the all-zero comparison proves the decoder wrote every
  // byte as fully transparent black.
  std::string pixels(PNG_IMAGE_SIZE(image), '\x7f');
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(pixels, std::string(2 * 3 * 4, '\0'));

  // Both the images folder and its parent must have mode 0700, which gives access to the owner
  // only.
  for (const fs::path& folder : {Folder(), Folder().parent_path()}) {
    struct stat info {};
    ASSERT_EQ(::stat(folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
  }
  EXPECT_NE(Call("NewImg", {2, 3}), address);
  // The address reads back as the Base64 of the file just written.
  EXPECT_EQ(Call("FetchImgToBase64Local", {address}), Lib::Base64Encode(png));
}

TEST_F(ImageCacheTest, NewImgOfZeroSizeReportsTheEncoderAndLeavesAnEmptyFile) {
  std::string answer = Call("NewImg", {0, 10});
  EXPECT_EQ(answer, "png: invalid format: invalid image size: 0x10");
  // Even though the encode fails, exactly one zero-length file is left in the folder, and the test
  // pins that.
  std::vector<fs::path> files(fs::directory_iterator(Folder()), {});
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(fs::file_size(files[0]), 0u);
}

TEST_F(ImageCacheTest, WriteToCacheStoresJpegDataUrlsOnly) {
  // This is a 4 by 2 RGB image: the red byte of each pixel is 255 and all other bytes are zero.
  Lib::Image red{4, 2, 3, std::string(4 * 2 * 3, '\0')};
  for (std::size_t i = 0; i < red.pixels.size(); i += 3) red.pixels[i] = '\xff';
  auto jpeg = Lib::EncodeJPEG(red, 90);
  ASSERT_TRUE(jpeg);
  std::string address = Call("WriteToCache", {"data:image/jpeg;base64," + Lib::Base64Encode(*jpeg)});
  fs::path file = FileOf(address);
  EXPECT_EQ(file.extension(), ".jpg");
  auto stored = Lib::DecodeJPEG(ReadFile(file));
  ASSERT_TRUE(stored) << stored.error().text;
  EXPECT_EQ(stored->width, 4);
  EXPECT_EQ(stored->height, 2);
  // JPEG is lossy, so the first red byte only has to stay above 240.
  EXPECT_GT(static_cast<unsigned char>(stored->pixels[0]), 240);

  // A second comma, a missing comma, bad Base64 and non-JPEG bytes are each refused with the text
  // shown. The final count proves that none of them left a file beside the first one.
  EXPECT_EQ(Call("WriteToCache", {"data:image/jpeg;base64,AAAA,BBBB"}), "Invalid data URL");
  EXPECT_EQ(Call("WriteToCache", {"no comma"}), "Invalid data URL");
  EXPECT_EQ(Call("WriteToCache", {"data:x,@@@@"}), "illegal base64 data");
  std::string png_header = "\x89PNG\r\n\x1a\n";
  std::string not_jpeg = Call("WriteToCache", {"data:image/jpeg;base64," + Lib::Base64Encode(png_header)});
  EXPECT_TRUE(not_jpeg.starts_with("jpeg: Not a JPEG file")) << not_jpeg;
  EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), {}), 1);
}

TEST_F(ImageCacheTest, FetchImgToBase64LocalReadsOnlyCacheFiles) {
  std::string address = Call("NewImg", {1, 1});
  std::string name = FileOf(address).filename();
  // A leading slash plus the bare file name reads the file. The secret file gives the ".." names
  // something to reach. Each bad name must answer empty: climbing out, a "." segment, the root,
  // empty input, no leading slash, and a name that does not exist.
  EXPECT_FALSE(Call("FetchImgToBase64Local", {"/" + name}).get<std::string>().empty());
  std::ofstream(temp_.path() / "cache" / "dalvero" / "secret") << "secret";
  for (const std::string& bad :
       std::vector<std::string>{"/../secret", "dalvero://app/../secret", "/./" + name, "/", "", name, "/" + name + "x"})
    EXPECT_EQ(Call("FetchImgToBase64Local", {bad}), "") << bad;
}

TEST_F(ImageCacheTest, FetchImgToBase64EncodesWhateverTheServerSends) {
  httplib::Server server;
  // The handler answers 404 when the missing parameter is present and 200 otherwise, both with the
  // same six bytes including a NUL. Equal results therefore show that the status plays no part.
  server.Get("/pic", [](const httplib::Request& req, httplib::Response& res) {
    res.status = req.has_param("missing") ? 404 : 200;
    res.set_content(std::string("\x00\xff img", 6), "image/png");
  });
  // bind_to_any_port picks a free port, and listen_after_bind serves on its own thread until stop.
  int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread serving([&] { server.listen_after_bind(); });
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);

  std::string expected = Lib::Base64Encode(std::string("\x00\xff img", 6));
  EXPECT_EQ(Call("FetchImgToBase64", {origin + "/pic"}), expected);
  EXPECT_EQ(Call("FetchImgToBase64", {origin + "/pic?missing=1"}), expected);  // the status is not judged
  server.stop();
  serving.join();

  // Once the server has stopped, the connection fails and the answer begins with "ERROR ", just as
  // it does for an address that cannot be parsed.
  std::string refused = Call("FetchImgToBase64", {origin + "/pic"});
  EXPECT_TRUE(refused.starts_with("ERROR ")) << refused;
  EXPECT_TRUE(Call("FetchImgToBase64", {"not an address"}).get<std::string>().starts_with("ERROR "));
}

}  // namespace
