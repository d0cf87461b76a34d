/*
 * Turns a window geometry into "key=value" lines and back, fits a saved geometry to the current
 * screens' work areas, and works out the web view's zoom. Saving formats the text and writes it
 * through a replacing file that is committed last. Loading reads the whole file and parses it, and
 * gives nothing on any read failure. Fitting first raises the size to the minimum, then drops a
 * position that touches no area, then clamps the size and position to the chosen area.
 */
#include "platform/window_geometry.h"

#include <algorithm>
#include <charconv>

#include "lib/file_io.h"
#include "lib/user_folders.h"

namespace Platform {

namespace {

// The whole value must be consumed, so "12px", "" or "+5" give nothing and the caller skips that
// line instead of keeping a partial number.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The edges are half-open, so a window whose right edge equals an area's left edge does not
// overlap that area.
bool Overlaps(const WindowGeometry& w, const ScreenArea& a) {
  return w.x < a.x + a.width && a.x < w.x + w.width && w.y < a.y + a.height && a.y < w.y + w.height;
}

// The area holding most of the window, or the first one.
const ScreenArea& AreaFor(const WindowGeometry& w, const std::vector<ScreenArea>& areas) {
  // Only a strictly larger overlap replaces the best area, so ties keep the earlier area, and with
  // no positive overlap the first area wins. For example, with equal heights, a window spanning x
  // 0..1000 over areas 0..800 and 800..1920 overlaps 800 and 200 pixels across, so the first area
  // is chosen.
  const ScreenArea* best = &areas.front();
  long best_overlap = 0;
  for (const auto& a : areas) {
    // This is zero or negative when the spans do not meet, and the check below rejects that.
    long across = std::min(w.x + w.width, a.x + a.width) - std::max(w.x, a.x);
    long down = std::min(w.y + w.height, a.y + a.height) - std::max(w.y, a.y);
    if (across > 0 && down > 0 && across * down > best_overlap) {
      best_overlap = across * down;
      best = &a;
    }
  }
  return *best;
}

}  // namespace

std::string FormatWindowGeometry(const WindowGeometry& g) {
  std::string text = "width=" + std::to_string(g.width) + "\nheight=" + std::to_string(g.height) + "\n";
  // A position is written only when there is one, so a later parse sets has_position only when it
  // finds both x and y.
  if (g.has_position) text += "x=" + std::to_string(g.x) + "\ny=" + std::to_string(g.y) + "\n";
  text += std::string("maximized=") + (g.maximized ? "true" : "false") + "\n";
  return text;
}

std::optional<WindowGeometry> ParseWindowGeometry(std::string_view text) {
  WindowGeometry g;
  std::optional<int> x, y;
  while (!text.empty()) {
    auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "maximized") {
      // Any value other than exactly "true" reads as false.
      g.maximized = value == "true";
      continue;
    }
    auto number = ParseInt(value);
    if (!number) continue;
    if (key == "width")
      g.width = *number;
    else if (key == "height")
      g.height = *number;
    else if (key == "x")
      x = number;
    else if (key == "y")
      y = number;
  }
  // A missing "width=" line or "width=0" gives nothing, and the caller uses its default geometry.
  if (g.width <= 0 || g.height <= 0) return std::nullopt;
  if (x && y) {
    g.has_position = true;
    g.x = *x;
    g.y = *y;
  }
  return g;
}

WindowGeometry FitToScreens(WindowGeometry g, const std::vector<ScreenArea>& areas) {
  // The minimum is applied first, so it holds even when there are no areas to fit to.
  g.width = std::max(g.width, kMinWindowWidth);
  g.height = std::max(g.height, kMinWindowHeight);
  if (areas.empty()) return g;
  // A position that would put the window on no screen is dropped, and the window manager places
  // the window instead.
  if (g.has_position && std::ranges::none_of(areas, [&](const ScreenArea& a) { return Overlaps(g, a); }))
    g.has_position = false;
  const ScreenArea& area = g.has_position ? AreaFor(g, areas) : areas.front();
  // The inner max keeps the minimum even on an area smaller than it. For example, an area 300 high
  // with a saved height of 500 gives min(500, max(300, 400)) = 400.
  g.width = std::min(g.width, std::max(area.width, kMinWindowWidth));
  g.height = std::min(g.height, std::max(area.height, kMinWindowHeight));
  if (g.has_position) {
    // The max keeps the clamp's lower bound at or below its upper bound when the window is wider
    // than the area. For example, with an area at x 0 and 1920 wide, a 1000-wide window at x 1500
    // moves to 920.
    g.x = std::clamp(g.x, area.x, std::max(area.x, area.x + area.width - g.width));
    g.y = std::clamp(g.y, area.y, std::max(area.y, area.y + area.height - g.height));
  }
  return g;
}

double PageZoom(int width, int height) {
  if (width <= 0 || height <= 0) return 1.0;
  // For example, a 960x700 view gives min(1, 0.8, 1) = 0.8.
  return std::min({1.0, static_cast<double>(width) / kPageMinWidth, static_cast<double>(height) / kPageMinHeight});
}

Lib::Result<std::filesystem::path> WindowGeometryFile() {
  auto folder = Lib::UserFolder(Lib::UserFolderKind::Config);
  if (!folder) return std::unexpected(folder.error());
  return *folder / "window.conf";
}

std::optional<WindowGeometry> LoadWindowGeometry(const std::filesystem::path& file) {
  auto text = Lib::ReadWholeFile(file);
  if (!text) return std::nullopt;
  return ParseWindowGeometry(*text);
}

Lib::Status SaveWindowGeometry(const std::filesystem::path& file, const WindowGeometry& geometry) {
  // The folder is created first. Any failure before Commit returns without committing the file.
  if (auto made = Lib::CreateUserFolder(file.parent_path()); !made) return made;
  auto out = Lib::ReplacingFile::Create(file);
  if (!out) return std::unexpected(out.error());
  if (auto written = out->Write(FormatWindowGeometry(geometry)); !written) return written;
  return out->Commit();
}

}  // namespace Platform
