// Opens the real window under a virtual X server and checks what a person
// would see: the title, the size, a loaded page answering the bridge, and a
// screenshot that is not blank.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
  status = pclose(pipe.release());
  return out;
}

// Number of distinct colours in a sample of the PNG's pixels.
size_t DistinctColours(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return 0;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return 0;
  std::set<uint32_t> colours;
  for (size_t i = 0; i + 2 < pixels.size(); i += 3 * 97)
    colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
  return colours.size();
}

TEST(WindowSmoke, OpensTitledWindowWithLoadedPageAndBridge) {
  int probe = 0;
  RunCommand("command -v xvfb-run >/dev/null 2>&1", probe);
  if (probe != 0) GTEST_SKIP() << "xvfb-run is not installed";
  int help_status = 0;
  std::string help = RunCommand(std::string(DALVERO_BINARY) + " --help 2>&1", help_status);
  if (help.find("--self-test") == std::string::npos) GTEST_SKIP() << "built without the desktop window";

  auto shot = std::filesystem::temp_directory_path() / ("dalvero-window-" + std::to_string(::getpid()) + ".png");
  int status = 0;
  std::string out = RunCommand("timeout 120 xvfb-run -a -s '-screen 0 1600x1000x24' " + std::string(DALVERO_BINARY) +
                                   " --self-test " + shot.string() + " 2>&1",
                               status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("title: Dalvero\n"), std::string::npos) << out;
  EXPECT_NE(out.find("size: 1280x768\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bridge: Hello self-test, It's show time!\n"), std::string::npos) << out;
  EXPECT_GT(DistinctColours(shot.string()), 2u);
  std::filesystem::remove(shot);
}

}  // namespace
