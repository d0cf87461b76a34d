// The parsed form of a number-format code, shared by the parser
// (number_format.cpp) and the renderers (number_format_render.cpp). Internal
// to those two files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_format.h"

namespace Platform {

// --- tokens ------------------------------------------------------------------

enum class Kind {
  Literal,
  Digit,  // '0', '#' or '?'
  Point,
  Comma,  // resolved after parsing into grouping, scaling or a literal
  Percent,
  Exponent,    // "E+" / "E-"
  Slash,       // fraction bar
  FixedDenom,  // literal denominator after the bar: "?/16"
  At,          // the text placeholder
  General,
  Year,
  Month,
  Day,
  Hour,
  Minute,
  Second,
  SubSecond,  // ".0", ".00" after seconds
  AmPm,
  ElapsedHour,
  ElapsedMinute,
  ElapsedSecond,
  CjkWeekday,  // "aaa" (一), "aaaa" (星期一)
};

struct NumberFormat::Token {
  Token(Kind k, std::string t = {}, char p = 0, int w = 0) : kind(k), text(std::move(t)), ph(p), width(w) {}
  Kind kind;
  std::string text;  // Literal text; AmPm spelling; Exponent letter
  char ph;           // Digit: placeholder character
  int width;         // date/time token length; exponent: 1 when "+"; FixedDenom: denominator
};

enum class Op { None, Lt, Le, Gt, Ge, Eq, Ne };

struct NumberFormat::Section {
  std::vector<Token> tokens;
  Op op = Op::None;
  double operand = 0;
  bool date = false;
  bool text = false;     // holds "@"
  bool general = false;  // holds "General"
  bool grouping = false;
  int scale = 0;  // each trailing comma divides by 1000
  int percents = 0;
  bool scientific = false;
  bool fraction = false;
  int numerals = 0;  // [DBNum1]..[DBNum3]: Chinese numerals instead of digits
};

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

namespace number_format_detail {

// Past this serial (10000-01-01) a date has no text.
constexpr double kMaxSerial = 2958466.0;

// Digits of |a| rounded half away from zero at `frac` decimals, taken from
// its first 15 significant digits as a spreadsheet keeps them. Integer
// digits without leading zeros ("" for zero), fraction digits `frac` long.
struct Fixed {
  std::string int_digits;
  std::string frac_digits;
};
Fixed ToFixed(double a, int frac);

// v in decimal with at least `width` digits ("-" before any padding).
std::string Pad(int64_t v, int width);

int CountDigits(const std::vector<Token>& t, std::size_t from, std::size_t to);

// Each takes the magnitude; the caller prints any minus sign.
std::string RenderDecimal(const Section& s, double a);
std::string RenderFraction(const Section& s, double a);
// Takes the signed serial (elapsed times print their own minus sign).
std::string RenderDateTime(const Section& s, double v, bool date1904);

// --- Chinese numerals (number_format_numerals.cpp) ---------------------------------
// Styles 1 (一二三, 〇), 2 (壹贰叁, 零: the financial form), 3 (full-width digits).

// Each digit on its own: 2019 -> 二〇一九.
std::string NumeralDigits(std::string_view digits, int style);
// A whole number read out with place units: 12323 -> 一万二千三百二十三. A
// count in a date or time drops the "one" before ten (十四 instead of 一十四).
std::string NumeralNumber(std::string_view digits, int style, bool date_count);
// Rendered number text with its digits as numerals: the integer part read
// out with units (its grouping commas dropped), other digits one by one.
std::string NumeralText(std::string_view rendered, int style);
// 星期日 .. 星期六 (weekday 0 is Sunday); `short_form` gives 日 .. 六.
std::string CjkWeekdayName(int weekday, bool short_form);

}  // namespace number_format_detail
}  // namespace Platform
