#include "shell/font_check.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace shell {

namespace {

// Words of the designer's own menus and dialogs, simplified Chinese.
constexpr const char* kSample = "视图数据可能没有保存，确定要退出程序吗？编辑导出";

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const {
    if (p) Free(p);
  }
};
using PatternPtr = std::unique_ptr<FcPattern, Deleter<FcPattern, FcPatternDestroy>>;
using FontSetPtr = std::unique_ptr<FcFontSet, Deleter<FcFontSet, FcFontSetDestroy>>;
using CharSetPtr = std::unique_ptr<FcCharSet, Deleter<FcCharSet, FcCharSetDestroy>>;

CharSetPtr SampleCharacters() {
  CharSetPtr set(FcCharSetCreate());
  const auto* text = reinterpret_cast<const FcChar8*>(kSample);
  int length = static_cast<int>(std::char_traits<char>::length(kSample));
  while (length > 0) {
    FcChar32 c = 0;
    int used = FcUtf8ToUcs4(text, &c, length);
    if (used <= 0) break;
    FcCharSetAddChar(set.get(), c);
    text += used;
    length -= used;
  }
  return set;
}

}  // namespace

Lib::Result<std::string> FindChineseFont() {
  const std::string missing = std::string("no installed font can draw Chinese text: install the font ") +
                              kChineseFontFamily + " (Debian package " + kChineseFontPackage + ")";
  // The configuration the web view's own font lookups use.
  FcConfig* config = FcInit() ? FcConfigReference(nullptr) : nullptr;
  if (config == nullptr) return Lib::Fail("fontconfig cannot load its configuration; " + missing);
  PatternPtr pattern(FcPatternCreate());
  FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(kChineseFontFamily));
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  FcResult result = FcResultNoMatch;
  FontSetPtr fonts(FcFontSort(config, pattern.get(), FcFalse, nullptr, &result));
  CharSetPtr sample = SampleCharacters();
  std::string found;
  for (int i = 0; fonts && i < fonts->nfont && found.empty(); ++i) {
    FcCharSet* chars = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch) continue;
    if (FcCharSetIsSubset(sample.get(), chars) &&
        FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
      found = reinterpret_cast<const char*>(family);
  }
  FcConfigDestroy(config);
  if (found.empty()) return Lib::Fail(missing);
  return found;
}

}  // namespace shell
