// Whether the page's Chinese text can be drawn: asks fontconfig, as the web
// view does when it falls back from the page's font stack, for a font that
// has every glyph of a Chinese sample.
#pragma once

#include <string>

#include "lib/result.h"

namespace shell {

// The family the page prefers for Chinese text and the Debian package that
// brings it; the front end's font stack names the same family first.
inline constexpr const char* kChineseFontFamily = "Noto Sans CJK SC";
inline constexpr const char* kChineseFontPackage = "fonts-noto-cjk";

// The family that will draw Chinese text, or an error naming the missing
// font when every glyph would fall back to a box.
Lib::Result<std::string> FindChineseFont();

}  // namespace shell
