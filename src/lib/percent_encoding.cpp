#include "lib/percent_encoding.h"

namespace Lib {

namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

bool Keeps(UrlPart part, unsigned char c) {
  switch (part) {
    case UrlPart::QueryValue:
      return Unreserved(c);
    case UrlPart::Path:
      return Unreserved(c) || std::string_view("/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
    case UrlPart::PassedOnText:
      return c > 0x20 && c < 0x7f;
  }
  return false;
}

}  // namespace

std::string PercentEncode(std::string_view text, UrlPart part) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (Keeps(part, c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace Lib
