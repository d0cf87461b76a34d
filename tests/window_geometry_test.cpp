/*
 * Checks the text form of a saved window geometry, the fitting of a saved place to the screens of
 * the current run, and the page zoom for small windows. Text that parses to nothing makes the
 * caller fall back to defaults. FitToScreens limits the size to at least 640 x 400 and to the
 * screen, moves a window back onto the screen, and keeps the size but clears the position flag
 * when its screen is gone. PageZoom scales the page down so that it keeps its minimum size.
 */
#include "platform/window_geometry.h"

#include <gtest/gtest.h>

namespace {

using Platform::FitToScreens;
using Platform::ParseWindowGeometry;
using Platform::ScreenArea;
using Platform::WindowGeometry;

TEST(WindowGeometry, TextRoundTripsAndBadTextGivesDefaults) {
  for (const WindowGeometry& g : {WindowGeometry{1280, 768}, WindowGeometry{900, 600, true, -1200, 30, true}})
    EXPECT_EQ(ParseWindowGeometry(Platform::FormatWindowGeometry(g)), g);

  // The line without '=' and the unknown key are skipped. An x without a y leaves no position.
  EXPECT_EQ(ParseWindowGeometry("junk\nwidth=800\nheight=600\nx=5\ncolour=red\n"), (WindowGeometry{800, 600}))
      << "a position needs both x and y; unknown keys are skipped";
  // Refused cases: empty text, a missing height, a zero or negative width, and a number followed
  // by other characters.
  for (const char* bad : {"", "width=800\n", "width=0\nheight=600\n", "width=-5\nheight=600\n", "width=8x\nheight=6\n"})
    EXPECT_EQ(ParseWindowGeometry(bad), std::nullopt) << bad;
}

// On a 1920 x 1050 screen, a 1280 x 768 window at (1500, 600) reaches 2780 across and 1368 down.
// It is moved to 1920 - 1280 = 640 and 1050 - 768 = 282. A window mostly on the second screen is
// shrunk to that screen's 1280 x 1000 and moved to its left edge at 1920.
TEST(WindowGeometry, FitsSavedPlaceToTheScreensOfThisRun) {
  const std::vector<ScreenArea> one{{0, 0, 1920, 1050}};
  const std::vector<ScreenArea> two{{0, 0, 1920, 1050}, {1920, 0, 1280, 1000}};
  struct Case {
    const char* what;
    WindowGeometry saved;
    std::vector<ScreenArea> areas;
    WindowGeometry expected;
  } cases[] = {
      {"fits already", {1280, 768, true, 100, 50}, one, {1280, 768, true, 100, 50}},
      {"too small", {200, 100, true, 10, 10}, one, {640, 400, true, 10, 10}},
      {"larger than the screen", {2500, 1400, true, 0, 0}, one, {1920, 1050, true, 0, 0}},
      {"hangs over the right edge", {1280, 768, true, 1500, 600}, one, {1280, 768, true, 640, 282}},
      {"on a monitor that is gone", {1280, 768, true, 2000, 100}, one, {1280, 768, false, 2000, 100}},
      {"on the second monitor", {1000, 900, true, 2100, 50}, two, {1000, 900, true, 2100, 50}},
      {"mostly on the second, larger than it", {1300, 1040, true, 1800, 0}, two, {1280, 1000, true, 1920, 0}},
      {"no position kept", {1280, 768}, two, {1280, 768}},
      {"no screens known", {300, 200, true, 5, 5}, {}, {640, 400, true, 5, 5}},
  };
  for (const auto& c : cases) EXPECT_EQ(FitToScreens(c.saved, c.areas), c.expected) << c.what;
}

}  // namespace

// A window of 0 x 0 has not been laid out yet, so the zoom stays 1.0 rather than being worked out
// from zero sizes.
TEST(WindowGeometry, PageZoomKeepsThePagesMinimumSize) {
  const struct {
    int width, height;
    double zoom;
  } cases[] = {
      {1280, 768, 1.0},                                                // room enough: no zoom
      {1200, 700, 1.0}, {960, 540, 540.0 / Platform::kPageMinHeight},  // a 1920 x 1080 screen at scale 2
      {600, 2000, 0.5}, {0, 0, 1.0},                                   // not yet laid out
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(Platform::PageZoom(c.width, c.height), c.zoom) << c.width << "x" << c.height;
  // The zoomed page is never smaller than its minimum.
  const double zoom = Platform::PageZoom(960, 540);
  // The 1e-9 margin absorbs floating-point rounding when the zoomed size lands exactly on the
  // minimum.
  EXPECT_GE(960 / zoom, Platform::kPageMinWidth - 1e-9);
  EXPECT_GE(540 / zoom, Platform::kPageMinHeight - 1e-9);
}
