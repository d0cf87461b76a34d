// Opens the real window under a virtual X server and checks what a person
// would see: the page's title, the size, the icon, a loaded page answering
// the bridge, context menus and keys that never navigate away, a font for
// its Chinese text, and a screenshot that is not blank.
// Each run gets its own settings and cache folders.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "platform/window_geometry.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;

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

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    int probe = 0;
    RunCommand("command -v xvfb-run >/dev/null 2>&1", probe);
    if (probe != 0) GTEST_SKIP() << "xvfb-run is not installed";
    int help_status = 0;
    std::string help = RunCommand(std::string(DALVERO_BINARY) + " --help 2>&1", help_status);
    if (help.find("--self-test") == std::string::npos) GTEST_SKIP() << "built without the desktop window";
  }

  fs::path Config() const { return temp_.path() / "config"; }
  fs::path Shot() const { return temp_.path() / "shot.png"; }

  // `--self-test` with private user folders and `env` ("NAME=value ...").
  std::string SelfTest(int& status, const std::string& env = "", const std::string& screen = "1600x1000") {
    const fs::path& t = temp_.path();
    return RunCommand("env HOME=" + t.string() + " XDG_CONFIG_HOME=" + Config().string() + " XDG_CACHE_HOME=" +
                          (t / "cache").string() + " " + env + " timeout 120 xvfb-run -a -s '-screen 0 " + screen +
                          "x24' " + DALVERO_BINARY + " --self-test " + Shot().string() + " 2>&1",
                      status);
  }

  store_test::ScopedTempDir temp_;
};

TEST_F(WindowTest, OpensTitledWindowWithLoadedPageAndReturnsToItsLastSize) {
  int status = 0;
  std::string out = SelfTest(status);
  ASSERT_EQ(status, 0) << out;
  // The window's title is the page's, which names the project.
  EXPECT_NE(out.find("title: 未命名工程 - Dalvero\npage title: 未命名工程 - Dalvero\n"), std::string::npos) << out;
  EXPECT_NE(out.find("size: 1280x768\n"), std::string::npos) << out;
  EXPECT_NE(out.find("icon sizes: 7\n"), std::string::npos) << out;
  EXPECT_NE(out.find("bridge: Hello self-test, It's show time!\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Chinese font: "), std::string::npos) << out;
  EXPECT_GT(DistinctColours(Shot().string()), 2u);
  // Nothing navigates the page away from the design: no menu item, no key.
  EXPECT_NE(out.find("menu beside fields: none\n"), std::string::npos) << out;
  EXPECT_NE(out.find("menu in a field: Cut, Copy, Paste, "), std::string::npos) << out;
  for (const char* item : {"Back", "Forward", "Stop", "Reload"}) EXPECT_EQ(out.find(item), std::string::npos) << out;
  EXPECT_NE(out.find("reload keys: page kept\n"), std::string::npos) << out;

  // Closing saved the window's place; the next run starts from it.
  const fs::path file = Config() / "dalvero" / "window.conf";
  auto saved = Platform::LoadWindowGeometry(file);
  ASSERT_TRUE(saved) << "no window place saved in " << file;
  EXPECT_EQ(saved->width, 1280);
  EXPECT_EQ(saved->height, 768);
  std::ofstream(file) << Platform::FormatWindowGeometry({1000, 700, true, 120, 90});
  out = SelfTest(status);
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("size: 1000x700\n"), std::string::npos) << out;
}

TEST_F(WindowTest, FitsADoubleScaledSmallScreenWithThePageUncut) {
  // 1920 x 1080 at scale 2 holds 960 x 540: the window fits it, and the page
  // is zoomed out to keep the size its workspace needs.
  int status = 0;
  std::string out = SelfTest(status, "GDK_SCALE=2", "1920x1080");
  ASSERT_EQ(status, 0) << out;
  EXPECT_NE(out.find("size: 960x540\n"), std::string::npos) << out;
  int width = 0, height = 0;
  const auto at = out.find("page size: ");
  ASSERT_NE(at, std::string::npos) << out;
  ASSERT_EQ(std::sscanf(out.c_str() + at, "page size: %dx%d", &width, &height), 2) << out;
  EXPECT_GE(width, Platform::kPageMinWidth) << out;
  EXPECT_GE(height, Platform::kPageMinHeight) << out;
  EXPECT_NE(out.find("menu in a field: Cut, Copy, Paste, "), std::string::npos) << out;
}

TEST_F(WindowTest, SelfTestFailsNamingTheFontWhenNoFontDrawsChinese) {
  // A font configuration that knows only the Latin DejaVu fonts.
  const fs::path conf = temp_.path() / "fonts.conf";
  std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                         "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>"
                      << (temp_.path() / "fontcache").string() << "</cachedir>\n</fontconfig>\n";
  int status = 0;
  std::string out = SelfTest(status, "FONTCONFIG_FILE=" + conf.string());
  EXPECT_NE(status, 0) << out;
  EXPECT_NE(out.find("Error: no installed font can draw Chinese text: install the font Noto Sans CJK SC "
                     "(Debian package fonts-noto-cjk)"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Chinese font: "), std::string::npos) << out;
}

}  // namespace
