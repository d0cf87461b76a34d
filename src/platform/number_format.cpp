#include "platform/number_format.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/number_format_sections.h"

namespace Platform {

using namespace number_format_detail;

namespace {

// How files written in Chinese spell "General" and "AM/PM".
constexpr std::string_view kGeneralZh = "G/通用格式";
constexpr std::string_view kAmPmZh = "上午/下午";

bool StartsWithNoCase(std::string_view s, std::size_t i, std::string_view word) {
  if (s.size() - i < word.size()) return false;
  for (std::size_t k = 0; k < word.size(); ++k)
    if (std::tolower(static_cast<unsigned char>(s[i + k])) != std::tolower(static_cast<unsigned char>(word[k])))
      return false;
  return true;
}

void AddLiteral(std::vector<Token>& tokens, std::string_view text) {
  if (!tokens.empty() && tokens.back().kind == Kind::Literal) {
    tokens.back().text += text;
    return;
  }
  tokens.push_back({Kind::Literal, std::string(text)});
}

bool EqualsNoCase(std::string_view s, std::string_view word) {
  return s.size() == word.size() && StartsWithNoCase(s, 0, word);
}

// The codes a locale tag for the system's own date or time forms stands
// for, in this program's Chinese conventions; empty for any other bracket.
std::string_view SystemFormCode(std::string_view body) {
  if (EqualsNoCase(body, "$-F800") || EqualsNoCase(body, "$-x-sysdate")) return "yyyy\"年\"m\"月\"d\"日\"aaaa";
  if (EqualsNoCase(body, "$-F400") || EqualsNoCase(body, "$-x-systime")) return "h:mm:ss";
  return {};
}

// "[...]" contents: colour, condition, locale/currency tag, numeral style or
// elapsed time.
void ParseBracket(std::string_view body, Section& section) {
  if (body.empty()) return;
  if (body.size() == 6 && StartsWithNoCase(body, 0, "dbnum") && body[5] >= '1' && body[5] <= '3') {
    section.numerals = body[5] - '0';
    return;
  }
  char c0 = static_cast<char>(std::tolower(static_cast<unsigned char>(body[0])));
  bool same =
      std::all_of(body.begin(), body.end(), [&](char c) { return std::tolower(static_cast<unsigned char>(c)) == c0; });
  if (same && (c0 == 'h' || c0 == 'm' || c0 == 's')) {
    Kind k = c0 == 'h' ? Kind::ElapsedHour : c0 == 'm' ? Kind::ElapsedMinute : Kind::ElapsedSecond;
    section.tokens.push_back({k, "", 0, static_cast<int>(body.size())});
    section.date = true;
    return;
  }
  if (body[0] == '$') {  // [$€-407]: symbol printed, locale dropped
    std::string_view symbol = body.substr(1);
    symbol = symbol.substr(0, symbol.find('-'));
    if (!symbol.empty()) AddLiteral(section.tokens, symbol);
    return;
  }
  if (std::string_view("<>=").find(body[0]) != std::string_view::npos) {
    std::size_t n = 1;
    if (body.size() > 1 && (body[1] == '=' || body[1] == '>')) n = 2;
    std::string_view op = body.substr(0, n);
    section.op = op == "<"    ? Op::Lt
                 : op == "<=" ? Op::Le
                 : op == ">"  ? Op::Gt
                 : op == ">=" ? Op::Ge
                 : op == "="  ? Op::Eq
                 : op == "<>" ? Op::Ne
                              : Op::None;
    std::string operand(body.substr(n));
    char* end = nullptr;
    section.operand = std::strtod(operand.c_str(), &end);
    if (end == operand.c_str()) section.op = Op::None;
    return;
  }
  // Colours ([Red], [Color10]), [NatNum1] and the like: no text.
}

// The length of a run of `c` (case-insensitive) at s[i].
std::size_t RunLength(std::string_view s, std::size_t i, char c) {
  std::size_t n = 0;
  while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c) ++n;
  return n;
}

Section ParseSection(std::string_view s) {
  Section section;
  std::string_view system_form;
  auto& t = section.tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '"') {
      std::size_t end = s.find('"', i + 1);
      if (end == std::string_view::npos) end = s.size();
      AddLiteral(t, s.substr(i + 1, end - i - 1));
      i = end + 1;
    } else if (c == '\\') {
      if (i + 1 < s.size()) {
        std::size_t len = 1;  // the escaped character, whole if multi-byte UTF-8
        while (i + 1 + len < s.size() && (static_cast<unsigned char>(s[i + 1 + len]) & 0xC0) == 0x80) ++len;
        AddLiteral(t, s.substr(i + 1, len));
        i += 1 + len;
      } else {
        ++i;
      }
    } else if (c == '_') {  // space as wide as the next character
      AddLiteral(t, " ");
      i += 2;
    } else if (c == '*') {  // fill character: needs a column width, dropped
      i += 2;
    } else if (c == '[') {
      std::size_t end = s.find(']', i + 1);
      if (end == std::string_view::npos) end = s.size();
      std::string_view body = s.substr(i + 1, end - i - 1);
      if (system_form.empty()) system_form = SystemFormCode(body);
      ParseBracket(body, section);
      i = end + 1;
    } else if (c == '0' || c == '#' || c == '?') {
      t.push_back({Kind::Digit, "", c});
      ++i;
    } else if (c == '.') {
      std::size_t zeros = 0;
      while (i + 1 + zeros < s.size() && s[i + 1 + zeros] == '0') ++zeros;
      bool after_seconds = false;
      for (auto it = t.rbegin(); it != t.rend(); ++it) {
        if (it->kind == Kind::Literal) continue;
        after_seconds = it->kind == Kind::Second || it->kind == Kind::ElapsedSecond;
        break;
      }
      if (after_seconds && zeros > 0) {
        t.push_back({Kind::SubSecond, "", 0, static_cast<int>(std::min<std::size_t>(zeros, 3))});
        i += 1 + zeros;
      } else {
        t.push_back({Kind::Point});
        ++i;
      }
    } else if (c == ',') {
      t.push_back({Kind::Comma});
      ++i;
    } else if (c == '%') {
      t.push_back({Kind::Percent});
      ++section.percents;
      ++i;
    } else if (lc == 'e' && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) {
      t.push_back({Kind::Exponent, std::string(1, c), 0, s[i + 1] == '+' ? 1 : 0});
      section.scientific = true;
      i += 2;
    } else if (c == '/') {
      bool digits_before = !t.empty() && t.back().kind == Kind::Digit;
      if (digits_before && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
        std::size_t j = i + 1;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        t.push_back({Kind::Slash});
        int64_t denominator = 0;
        for (std::size_t k = i + 1; k < j; ++k)
          denominator = std::min<int64_t>(denominator * 10 + (s[k] - '0'), 1000000000);
        t.push_back({Kind::FixedDenom, "", 0, static_cast<int>(denominator)});
        section.fraction = true;
        i = j;
      } else if (digits_before && i + 1 < s.size() && (s[i + 1] == '0' || s[i + 1] == '#' || s[i + 1] == '?')) {
        t.push_back({Kind::Slash});
        section.fraction = true;
        ++i;
      } else {
        AddLiteral(t, "/");
        ++i;
      }
    } else if (c == '@') {
      t.push_back({Kind::At});
      section.text = true;
      ++i;
    } else if (StartsWithNoCase(s, i, "general") || s.substr(i).starts_with(kGeneralZh)) {
      t.push_back({Kind::General});
      section.general = true;
      i += StartsWithNoCase(s, i, "general") ? 7 : kGeneralZh.size();
    } else if (StartsWithNoCase(s, i, "am/pm") || StartsWithNoCase(s, i, "a/p") || s.substr(i).starts_with(kAmPmZh)) {
      std::size_t n = StartsWithNoCase(s, i, "am/pm") ? 5 : StartsWithNoCase(s, i, "a/p") ? 3 : kAmPmZh.size();
      t.push_back({Kind::AmPm, std::string(s.substr(i, n))});
      section.date = true;
      i += n;
    } else if (lc == 'a' && RunLength(s, i, 'a') >= 3) {
      std::size_t n = RunLength(s, i, 'a');
      t.push_back({Kind::CjkWeekday, "", 0, static_cast<int>(n)});
      section.date = true;
      i += n;
    } else if (lc == 'y' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'm') {
      std::size_t n = RunLength(s, i, lc);
      Kind k = lc == 'y'   ? Kind::Year
               : lc == 'd' ? Kind::Day
               : lc == 'h' ? Kind::Hour
               : lc == 's' ? Kind::Second
                           : Kind::Month;
      t.push_back({k, "", 0, static_cast<int>(n)});
      section.date = true;
      i += n;
    } else {
      std::size_t len = 1;
      while (i + len < s.size() && (static_cast<unsigned char>(s[i + len]) & 0xC0) == 0x80) ++len;
      AddLiteral(t, s.substr(i, len));
      i += len;
    }
  }
  if (!system_form.empty()) {  // the system's form replaces the rest of the code
    Section system = ParseSection(system_form);
    system.op = section.op;
    system.operand = section.operand;
    return system;
  }
  return section;
}

// m/mm after hours or seconds, or before seconds, are minutes.
void ResolveMinutes(Section& section) {
  auto& t = section.tokens;
  auto is_time = [](Kind k) { return k != Kind::Literal; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Kind::Month || t[i].width > 2) continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      if (!is_time(t[j].kind)) continue;
      Kind k = t[j].kind;
      minute = k == Kind::Hour || k == Kind::ElapsedHour || k == Kind::Second || k == Kind::ElapsedSecond;
      break;
    }
    for (std::size_t j = i + 1; !minute && j < t.size(); ++j) {
      if (!is_time(t[j].kind)) continue;
      minute = t[j].kind == Kind::Second || t[j].kind == Kind::ElapsedSecond;
      break;
    }
    if (minute) t[i].kind = Kind::Minute;
  }
}

// A comma between digit placeholders groups thousands; one after the last
// placeholder of a number part divides by 1000; any other comma is text.
void ResolveCommas(Section& section) {
  auto& t = section.tokens;
  std::vector<Token> resolved = t;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Kind::Comma) continue;
    bool digit_before = false, digit_after = false;
    for (std::size_t j = i; j-- > 0;) {
      if (t[j].kind == Kind::Digit) {
        digit_before = true;
        break;
      }
      if (t[j].kind != Kind::Comma) break;
    }
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      if (t[j].kind == Kind::Digit) {
        digit_after = true;
        break;
      }
      if (t[j].kind != Kind::Comma) break;
    }
    if (digit_before && digit_after) {
      section.grouping = true;
      resolved[i] = {Kind::Literal, ""};
    } else if (digit_before && !section.date) {
      ++section.scale;
      resolved[i] = {Kind::Literal, ""};
    } else {
      resolved[i] = {Kind::Literal, ","};
    }
  }
  t = std::move(resolved);
}

bool Matches(const Section& s, double v) {
  switch (s.op) {
    case Op::Lt:
      return v < s.operand;
    case Op::Le:
      return v <= s.operand;
    case Op::Gt:
      return v > s.operand;
    case Op::Ge:
      return v >= s.operand;
    case Op::Eq:
      return v == s.operand;
    case Op::Ne:
      return v != s.operand;
    case Op::None:
      return true;
  }
  return true;
}

}  // namespace

// --- General ---------------------------------------------------------------------

std::string FormatGeneral(double value) {
  if (std::isnan(value)) return "#NUM!";
  if (std::isinf(value)) return value > 0 ? "#NUM!" : "-#NUM!";
  if (value == 0) return "0";
  char buf[64];
  if (value == std::trunc(value) && std::fabs(value) < 1e15) {
    *std::to_chars(buf, buf + sizeof buf - 1, static_cast<int64_t>(value)).ptr = '\0';
    return buf;
  }
  *std::to_chars(buf, buf + sizeof buf - 1, value, std::chars_format::scientific, 14).ptr = '\0';
  int exp10 = std::atoi(std::strchr(buf, 'e') + 1);
  // Fixed notation up to 15 integer digits (more would invent digits) and
  // down to 0.0001; smaller magnitudes stay fixed only while they are as
  // short as a General column shows them ("0.000012345").
  if (exp10 < 15 && exp10 >= -9) {
    Fixed f = ToFixed(value, 14 - exp10);
    std::string s = (value < 0 ? "-" : "") + (f.int_digits.empty() ? std::string("0") : f.int_digits);
    std::string frac = f.frac_digits;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    if (exp10 >= -4 || s.size() - (value < 0) <= 11) return s;
  }
  // Scientific: mantissa with up to 15 significant digits, exponent of at least two digits.
  std::string mantissa(buf, std::strchr(buf, 'e'));
  if (mantissa.find('.') != std::string::npos) {
    while (mantissa.back() == '0') mantissa.pop_back();
    if (mantissa.back() == '.') mantissa.pop_back();
  }
  return mantissa + "E" + (exp10 < 0 ? "-" : "+") + Pad(std::abs(exp10), 2);
}

// --- NumberFormat --------------------------------------------------------------------

std::string_view BuiltinNumberFormatCode(int id) {
  switch (id) {
    case 0:
      return "General";
    case 1:
      return "0";
    case 2:
      return "0.00";
    case 3:
      return "#,##0";
    case 4:
      return "#,##0.00";
    case 5:
      return "\"$\"#,##0_);\\(\"$\"#,##0\\)";
    case 6:
      return "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)";
    case 7:
      return "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)";
    case 8:
      return "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)";
    case 9:
      return "0%";
    case 10:
      return "0.00%";
    case 11:
      return "0.00E+00";
    case 12:
      return "# ?/?";
    case 13:
      return "# ??"
             "/??";  // split: "??/" reads as a trigraph
    case 14:
      return "m/d/yyyy";
    case 15:
      return "d-mmm-yy";
    case 16:
      return "d-mmm";
    case 17:
      return "mmm-yy";
    case 18:
      return "h:mm AM/PM";
    case 19:
      return "h:mm:ss AM/PM";
    case 20:
      return "h:mm";
    case 21:
      return "h:mm:ss";
    case 22:
      return "m/d/yyyy h:mm";
    // Locale dates and times, as a Chinese (zh-CN) installation shows them.
    case 27:
    case 36:
    case 50:
    case 52:
    case 57:
      return "yyyy\"年\"m\"月\"";
    case 28:
    case 29:
    case 51:
    case 53:
    case 54:
    case 58:
      return "m\"月\"d\"日\"";
    case 30:
      return "m-d-yy";
    case 31:
      return "yyyy\"年\"m\"月\"d\"日\"";
    case 32:
      return "h\"时\"mm\"分\"";
    case 33:
      return "h\"时\"mm\"分\"ss\"秒\"";
    case 34:
    case 55:
      return "上午/下午h\"时\"mm\"分\"";
    case 35:
    case 56:
      return "上午/下午h\"时\"mm\"分\"ss\"秒\"";
    case 37:
      return "#,##0_);\\(#,##0\\)";
    case 38:
      return "#,##0_);[Red]\\(#,##0\\)";
    case 39:
      return "#,##0.00_);\\(#,##0.00\\)";
    case 40:
      return "#,##0.00_);[Red]\\(#,##0.00\\)";
    case 41:
      return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42:
      return "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    case 43:
      return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
    case 44:
      return "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    case 45:
      return "mm:ss";
    case 46:
      return "[h]:mm:ss";
    case 47:
      return "mm:ss.0";
    case 48:
      return "##0.0E+0";
    case 49:
      return "@";
    default:
      return {};
  }
}

NumberFormat::NumberFormat() : sections_{ParseSection("General")}, numeric_{0} {}
NumberFormat::~NumberFormat() = default;
NumberFormat::NumberFormat(const NumberFormat&) = default;
NumberFormat::NumberFormat(NumberFormat&&) noexcept = default;
NumberFormat& NumberFormat::operator=(const NumberFormat&) = default;
NumberFormat& NumberFormat::operator=(NumberFormat&&) noexcept = default;

NumberFormat NumberFormat::Parse(std::string_view code) {
  NumberFormat f;
  f.sections_.clear();
  f.numeric_.clear();
  std::size_t start = 0;
  bool quoted = false, bracket = false;
  for (std::size_t i = 0; i <= code.size(); ++i) {
    if (i < code.size()) {
      char c = code[i];
      if (c == '\\' && !quoted && !bracket) {
        ++i;
        continue;
      }
      if (c == '"' && !bracket) quoted = !quoted;
      if (c == '[' && !quoted) bracket = true;
      if (c == ']' && !quoted) bracket = false;
      if (c != ';' || quoted || bracket) continue;
    }
    if (f.sections_.size() < 4) f.sections_.push_back(ParseSection(code.substr(start, i - start)));
    start = i + 1;
  }
  for (Section& s : f.sections_) {
    ResolveMinutes(s);
    ResolveCommas(s);
    if (s.tokens.empty() && f.sections_.size() == 1) s = ParseSection("General");
  }
  for (std::size_t i = 0; i < f.sections_.size(); ++i) {
    const Section& s = f.sections_[i];
    if (!s.text || s.date || s.general || CountDigits(s.tokens, 0, s.tokens.size()) > 0) f.numeric_.push_back(i);
    f.conditional_ |= s.op != Op::None;
  }
  return f;
}

bool NumberFormat::IsDateTime() const { return !sections_.empty() && sections_[0].date; }

std::string NumberFormat::FormatNumber(double value, bool date1904) const {
  if (!std::isfinite(value)) return FormatGeneral(value);
  // Choose the section: explicit conditions first, else positive;negative;zero.
  if (numeric_.empty()) return FormatGeneral(value);
  auto numeric = [&](std::size_t i) { return &sections_[numeric_[i]]; };
  const Section* chosen = nullptr;
  bool sign = false;  // print a minus sign ourselves
  if (conditional_) {
    for (std::size_t i = 0; i < numeric_.size() && !chosen; ++i)
      if (numeric(i)->op != Op::None && Matches(*numeric(i), value)) chosen = numeric(i);
    for (std::size_t i = 0; i < numeric_.size() && !chosen; ++i)
      if (numeric(i)->op == Op::None) chosen = numeric(i);
    if (!chosen) return FormatGeneral(value);
    sign = value < 0 && chosen == numeric(0);
  } else if (value < 0 && numeric_.size() >= 2) {
    chosen = numeric(1);
  } else if (value == 0 && numeric_.size() >= 3) {
    chosen = numeric(2);
  } else {
    chosen = numeric(0);
    sign = value < 0;
  }
  const Section& s = *chosen;
  auto numerals = [&](std::string text) { return s.numerals ? NumeralText(text, s.numerals) : text; };
  if (s.general && s.tokens.size() == 1) return (sign ? "-" : "") + numerals(FormatGeneral(std::fabs(value)));
  double a = std::fabs(value);
  // Past year 9999 a date has no text; show the number.
  if (s.date) return a < kMaxSerial ? RenderDateTime(s, sign ? value : a, date1904) : FormatGeneral(value);
  for (int k = 0; k < s.percents; ++k) a *= 100;
  for (int k = 0; k < s.scale; ++k) a /= 1000;
  if (!std::isfinite(a)) return FormatGeneral(value);  // many "%" can overflow
  std::string body = s.fraction ? RenderFraction(s, a) : RenderDecimal(s, a);
  // No minus on a value that shows as zero.
  bool shows_digit = body.find_first_of("123456789") != std::string::npos;
  return (sign && shows_digit ? "-" : "") + numerals(std::move(body));
}

std::string NumberFormat::FormatText(std::string_view text) const {
  const Section* section = nullptr;
  for (const Section& s : sections_)
    if (s.text) section = &s;
  if (!section && sections_.size() == 4) section = &sections_[3];
  if (!section) return std::string(text);
  std::string out;
  for (const Token& tok : section->tokens) {
    if (tok.kind == Kind::At)
      out += text;
    else if (tok.kind == Kind::Literal)
      out += tok.text;
  }
  return out;
}

}  // namespace Platform
