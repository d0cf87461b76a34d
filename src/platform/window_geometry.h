// The desktop window's size and place between runs: kept as a small text
// file of the user's settings folder ("window.conf", lines "key=value"),
// and fitted to the screens of the next run so a window saved on a monitor
// that is gone still opens where it can be seen. No GTK here.
// Plain functions, no shared state.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/result.h"

namespace Platform {

struct WindowGeometry {
  int width = 0;
  int height = 0;
  bool has_position = false;  // false: the window manager places the window
  int x = 0;
  int y = 0;
  bool maximized = false;
  bool operator==(const WindowGeometry&) const = default;
};

// A monitor's work area (without panels), in screen coordinates.
struct ScreenArea {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

inline constexpr int kMinWindowWidth = 640;
inline constexpr int kMinWindowHeight = 400;

// The page size, in CSS pixels, at which the designer's bars, palette,
// canvas and right panel all fit without clipping.
inline constexpr int kPageMinWidth = 1200;
inline constexpr int kPageMinHeight = 700;

// The web view's zoom for a view of `width` x `height` (in the window's
// logical pixels): 1, or less when the view is smaller than the page's
// minimum, so that the page keeps its minimum size and nothing is cut off.
double PageZoom(int width, int height);

std::string FormatWindowGeometry(const WindowGeometry& geometry);
// Nothing when the text lacks a positive width and height; unknown keys and
// malformed lines are skipped, a position needs both x and y.
std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text);

// The saved geometry made to fit: no smaller than the minimum, no larger
// than the work area it lands on, moved inside that area; a position whose
// window would not touch any area is dropped.
WindowGeometry FitToScreens(WindowGeometry saved, const std::vector<ScreenArea>& areas);

// The settings file of the window geometry.
Lib::Result<std::filesystem::path> WindowGeometryFile();
// Nothing when the file is missing or unreadable: the window takes its
// default geometry.
std::optional<WindowGeometry> LoadWindowGeometry(const std::filesystem::path& file);
Lib::Status SaveWindowGeometry(const std::filesystem::path& file, const WindowGeometry& geometry);

}  // namespace Platform
