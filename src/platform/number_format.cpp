#include "platform/number_format.h"

#include <algorithm>
#include <charconv>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace Platform {

// --- tokens ------------------------------------------------------------------

enum class Kind {
  Literal,
  Digit,        // '0', '#' or '?'
  Point,
  Comma,        // resolved after parsing into grouping, scaling or a literal
  Percent,
  Exponent,     // "E+" / "E-"
  Slash,        // fraction bar
  FixedDenom,   // literal denominator after the bar: "?/16"
  At,           // the text placeholder
  General,
  Year,
  Month,
  Day,
  Hour,
  Minute,
  Second,
  SubSecond,    // ".0", ".00" after seconds
  AmPm,
  ElapsedHour,
  ElapsedMinute,
  ElapsedSecond,
};

struct NumberFormat::Token {
  Token(Kind k, std::string t = {}, char p = 0, int w = 0) : kind(k), text(std::move(t)), ph(p), width(w) {}
  Kind kind;
  std::string text;  // Literal text; AmPm spelling
  char ph;           // Digit: placeholder character
  int width;         // date/time token length; exponent: 1 when "+"; FixedDenom: denominator
};

enum class Op { None, Lt, Le, Gt, Ge, Eq, Ne };

struct NumberFormat::Section {
  std::vector<Token> tokens;
  Op op = Op::None;
  double operand = 0;
  bool date = false;
  bool text = false;      // holds "@"
  bool general = false;   // holds "General"
  bool grouping = false;
  int scale = 0;          // each trailing comma divides by 1000
  int percents = 0;
  bool scientific = false;
  bool fraction = false;
};

using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

namespace {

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

// "[...]" contents: colour, condition, locale/currency tag or elapsed time.
void ParseBracket(std::string_view body, Section& section) {
  if (body.empty()) return;
  char c0 = static_cast<char>(std::tolower(static_cast<unsigned char>(body[0])));
  bool same = std::all_of(body.begin(), body.end(), [&](char c) { return std::tolower(static_cast<unsigned char>(c)) == c0; });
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
    section.op = op == "<" ? Op::Lt : op == "<=" ? Op::Le : op == ">" ? Op::Gt : op == ">=" ? Op::Ge
               : op == "=" ? Op::Eq : op == "<>" ? Op::Ne : Op::None;
    std::string operand(body.substr(n));
    char* end = nullptr;
    section.operand = std::strtod(operand.c_str(), &end);
    if (end == operand.c_str()) section.op = Op::None;
    return;
  }
  // Colours ([Red], [Color10]), [DBNum1], [NatNum1] and the like: no text.
}

// The length of a run of `c` (case-insensitive) at s[i].
std::size_t RunLength(std::string_view s, std::size_t i, char c) {
  std::size_t n = 0;
  while (i + n < s.size() && std::tolower(static_cast<unsigned char>(s[i + n])) == c) ++n;
  return n;
}

Section ParseSection(std::string_view s) {
  Section section;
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
      ParseBracket(s.substr(i + 1, end - i - 1), section);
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
      t.push_back({Kind::Exponent, "", 0, s[i + 1] == '+' ? 1 : 0});
      section.scientific = true;
      i += 2;
    } else if (c == '/') {
      bool digits_before = !t.empty() && t.back().kind == Kind::Digit;
      if (digits_before && i + 1 < s.size() && s[i + 1] >= '1' && s[i + 1] <= '9') {
        std::size_t j = i + 1;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        t.push_back({Kind::Slash});
        int denominator = 0;
        for (std::size_t k = i + 1; k < j; ++k) denominator = std::min(denominator * 10 + (s[k] - '0'), 1000000000);
        t.push_back({Kind::FixedDenom, "", 0, denominator});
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
    } else if (StartsWithNoCase(s, i, "general")) {
      t.push_back({Kind::General});
      section.general = true;
      i += 7;
    } else if (StartsWithNoCase(s, i, "am/pm") || StartsWithNoCase(s, i, "a/p")) {
      std::size_t n = StartsWithNoCase(s, i, "am/pm") ? 5 : 3;
      t.push_back({Kind::AmPm, std::string(s.substr(i, n))});
      section.date = true;
      i += n;
    } else if (lc == 'y' || lc == 'd' || lc == 'h' || lc == 's' || lc == 'm') {
      std::size_t n = RunLength(s, i, lc);
      Kind k = lc == 'y' ? Kind::Year : lc == 'd' ? Kind::Day : lc == 'h' ? Kind::Hour
             : lc == 's' ? Kind::Second : Kind::Month;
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
  return section;
}

// m/mm next to hours or seconds are minutes.
void ResolveMinutes(Section& section) {
  auto& t = section.tokens;
  auto is_time = [](Kind k) { return k != Kind::Literal; };
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Kind::Month || t[i].width > 2) continue;
    bool minute = false;
    for (std::size_t j = i; j-- > 0;) {
      if (!is_time(t[j].kind)) continue;
      minute = t[j].kind == Kind::Hour || t[j].kind == Kind::ElapsedHour;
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
      if (t[j].kind == Kind::Digit) { digit_before = true; break; }
      if (t[j].kind != Kind::Comma) break;
    }
    for (std::size_t j = i + 1; j < t.size(); ++j) {
      if (t[j].kind == Kind::Digit) { digit_after = true; break; }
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
    case Op::Lt: return v < s.operand;
    case Op::Le: return v <= s.operand;
    case Op::Gt: return v > s.operand;
    case Op::Ge: return v >= s.operand;
    case Op::Eq: return v == s.operand;
    case Op::Ne: return v != s.operand;
    case Op::None: return true;
  }
  return true;
}

// --- decimal digits ------------------------------------------------------------

// |a| rounded half away from zero at `frac` decimals, taken from its first 15
// significant digits as a spreadsheet keeps them. Integer digits without
// leading zeros ("" for zero), fraction digits exactly `frac` long.
struct Fixed {
  std::string int_digits;
  std::string frac_digits;
};

Fixed ToFixed(double a, int frac) {
  a = std::fabs(a);
  frac = std::max(frac, 0);
  char buf[64];
  *std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 14).ptr = '\0';
  std::string digits;
  digits += buf[0];
  digits.append(buf + 2, 14);
  int point = std::atoi(std::strchr(buf, 'e') + 1) + 1;  // digits before the decimal point
  int keep = point + frac;
  if (keep < 0) return {"", std::string(frac, '0')};
  if (keep < static_cast<int>(digits.size())) {
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    for (int k = keep - 1; up && k >= 0; --k) {
      if (digits[k] == '9') {
        digits[k] = '0';
      } else {
        ++digits[k];
        up = false;
      }
    }
    if (up) {
      digits.insert(digits.begin(), '1');
      ++point;
    }
  } else {
    digits.resize(keep, '0');
  }
  Fixed out;
  if (point > 0) {
    out.int_digits = digits.substr(0, point);
    out.frac_digits = digits.substr(point);
  } else {
    out.frac_digits = std::string(-point, '0') + digits;
  }
  out.frac_digits.resize(frac, '0');
  std::size_t nz = out.int_digits.find_first_not_of('0');
  out.int_digits = nz == std::string::npos ? "" : out.int_digits.substr(nz);
  return out;
}

// Integer digits into placeholders, right-aligned; surplus digits go to the
// first placeholder. `grouping` puts a comma before every third digit.
class IntegerWriter {
 public:
  IntegerWriter(std::string digits, int placeholders, bool grouping)
      : digits_(std::move(digits)), count_(placeholders), grouping_(grouping) {}

  void Write(char ph, std::string& out) {
    int pos = count_ - 1 - index_++;  // position of this placeholder from the right
    int first = index_ == 1 ? std::max<int>(static_cast<int>(digits_.size()) - 1, pos) : pos;
    for (int p = first; p >= pos; --p) {
      if (p < static_cast<int>(digits_.size())) {
        out += digits_[digits_.size() - 1 - p];
        started_ = true;
      } else if (ph == '0') {
        out += '0';
        started_ = true;
      } else if (ph == '?') {
        out += ' ';
      } else {
        continue;
      }
      if (grouping_ && started_ && p > 0 && p % 3 == 0) out += ',';
    }
  }

 private:
  std::string digits_;
  int count_;
  bool grouping_;
  int index_ = 0;
  bool started_ = false;
};

int CountDigits(const std::vector<Token>& t, std::size_t from, std::size_t to) {
  int n = 0;
  for (std::size_t i = from; i < to; ++i) n += t[i].kind == Kind::Digit;
  return n;
}

std::size_t FindKind(const std::vector<Token>& t, Kind k, std::size_t from = 0) {
  for (std::size_t i = from; i < t.size(); ++i)
    if (t[i].kind == k) return i;
  return t.size();
}

// --- numbers -----------------------------------------------------------------------

std::string RenderDecimal(const Section& s, double a) {
  const auto& t = s.tokens;
  std::size_t exp_at = FindKind(t, Kind::Exponent);
  std::size_t point_at = FindKind(t, Kind::Point);
  if (point_at > exp_at) point_at = exp_at;
  int n_int = CountDigits(t, 0, point_at);
  int n_frac = CountDigits(t, point_at, exp_at);
  int n_exp = CountDigits(t, exp_at, t.size());

  int exponent = 0;
  if (s.scientific && a != 0) {
    exponent = static_cast<int>(std::floor(std::log10(a)));
    bool hash_int = false;
    for (std::size_t i = 0; i < point_at; ++i) hash_int |= t[i].kind == Kind::Digit && t[i].ph == '#';
    if (hash_int && n_int > 1) {  // engineering: exponent a multiple of the integer width
      exponent = static_cast<int>(std::floor(static_cast<double>(exponent) / n_int)) * n_int;
    } else {
      exponent -= std::max(n_int, 1) - 1;
    }
    Fixed m = ToFixed(a / std::pow(10.0, exponent), n_frac);
    if (!hash_int && static_cast<int>(m.int_digits.size()) > std::max(n_int, 1)) ++exponent;  // 9.99 -> 10.0
  }
  Fixed f = ToFixed(s.scientific ? a / std::pow(10.0, exponent) : a, n_frac);

  // Fraction digits: trailing zeros under '#' vanish, under '?' turn to spaces.
  std::string frac = f.frac_digits;
  std::vector<char> frac_ph;
  for (std::size_t i = point_at; i < exp_at; ++i)
    if (t[i].kind == Kind::Digit) frac_ph.push_back(t[i].ph);
  for (int k = n_frac - 1; k >= 0 && frac[k] == '0' && frac_ph[k] != '0'; --k) frac[k] = frac_ph[k] == '?' ? ' ' : '\0';

  std::string exp_digits = std::to_string(std::abs(exponent));
  IntegerWriter int_writer(f.int_digits, n_int, s.grouping);
  IntegerWriter exp_writer(exp_digits == "0" ? "" : exp_digits, n_exp, false);
  std::string out;
  int frac_index = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    switch (tok.kind) {
      case Kind::Digit:
        if (i < point_at) {
          int_writer.Write(tok.ph, out);
        } else if (i < exp_at) {
          char d = frac[frac_index++];
          if (d) out += d;
        } else {
          exp_writer.Write(tok.ph, out);
        }
        break;
      case Kind::Point:
        if (n_int == 0) out += f.int_digits;  // ".00" still shows the integer digits
        // "#.##" shows 12 as "12": no point when every fraction digit vanished.
        if (n_frac == 0 || std::any_of(frac.begin(), frac.end(), [](char d) { return d != '\0'; })) out += '.';
        break;
      case Kind::Percent: out += '%'; break;
      case Kind::Exponent:
        out += 'E';
        if (exponent < 0) out += '-';
        else if (tok.width) out += '+';
        break;
      case Kind::Literal: out += tok.text; break;
      case Kind::General: out += FormatGeneral(a); break;
      default: break;
    }
  }
  return out;
}

// Best fraction num/den of x in [0,1) with den <= max_den (continued fractions).
std::pair<int64_t, int64_t> Approximate(double x, int64_t max_den) {
  int64_t p0 = 0, q0 = 1, p1 = 1, q1 = 0;
  double r = x;
  for (int iter = 0; iter < 64; ++iter) {
    double a = std::floor(r);
    int64_t ai = static_cast<int64_t>(a);
    int64_t q2 = q0 + ai * q1;
    if (q2 > max_den) {
      int64_t k = (max_den - q0) / q1;  // best semiconvergent
      int64_t ps = p0 + k * p1, qs = q0 + k * q1;
      if (std::fabs(x - static_cast<double>(ps) / qs) < std::fabs(x - static_cast<double>(p1) / q1)) return {ps, qs};
      return {p1, q1};
    }
    int64_t p2 = p0 + ai * p1;
    p0 = p1; q0 = q1; p1 = p2; q1 = q2;
    if (r - a < 1e-12) break;
    r = 1.0 / (r - a);
  }
  return {p1, q1};
}

std::string RenderFraction(const Section& s, double a) {
  const auto& t = s.tokens;
  std::size_t slash = FindKind(t, Kind::Slash);
  // The numerator is the run of placeholders right before the bar; any
  // placeholders before that run (past a literal) are the integer part.
  std::size_t num_begin = slash;
  while (num_begin > 0 && t[num_begin - 1].kind == Kind::Digit) --num_begin;
  int n_int = CountDigits(t, 0, num_begin);
  int n_num = static_cast<int>(slash - num_begin);
  int fixed_den = slash + 1 < t.size() && t[slash + 1].kind == Kind::FixedDenom ? t[slash + 1].width : 0;
  int n_den = CountDigits(t, slash, t.size());

  int64_t max_den = 1;
  for (int k = 0; k < std::min(n_den, 9); ++k) max_den *= 10;
  max_den = fixed_den > 0 ? fixed_den : std::max<int64_t>(max_den - 1, 1);
  // Numerators must fit in 64 bits; such magnitudes have no fraction to show anyway.
  if (a * static_cast<double>(max_den) >= 9e15) return FormatGeneral(a);
  double whole = n_int > 0 ? std::floor(a) : 0;
  double part = a - whole;
  int64_t num, den;
  if (fixed_den > 0) {
    den = fixed_den;
    num = static_cast<int64_t>(std::llround(part * den));
  } else {
    std::tie(num, den) = Approximate(part, max_den);
  }
  if (n_int > 0 && num == den) {
    whole += 1;
    num = 0;
  }
  if (n_int == 0) num += static_cast<int64_t>(whole) * den;
  bool blank_fraction = n_int > 0 && num == 0;

  Fixed w = ToFixed(whole, 0);
  if (w.int_digits.empty() && num == 0) w.int_digits = "0";
  IntegerWriter int_writer(w.int_digits, n_int, s.grouping);
  IntegerWriter num_writer(std::to_string(num), n_num, false);
  std::string den_text = std::to_string(den);
  std::string out;
  int den_index = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    switch (tok.kind) {
      case Kind::Digit:
        if (i < num_begin) {
          int_writer.Write(tok.ph, out);
        } else if (blank_fraction) {
          out += ' ';
        } else if (i < slash) {
          num_writer.Write(tok.ph, out);
        } else {
          // Denominator digits fill from the left; the last placeholder takes the rest.
          bool last = CountDigits(t, i + 1, t.size()) == 0;
          if (den_index < static_cast<int>(den_text.size()))
            out += last ? den_text.substr(den_index) : den_text.substr(den_index, 1);
          else if (tok.ph != '#')
            out += tok.ph == '0' ? '0' : ' ';
          den_index = last ? static_cast<int>(den_text.size()) : den_index + 1;
        }
        break;
      case Kind::Slash: out += blank_fraction ? ' ' : '/'; break;
      case Kind::FixedDenom: out += blank_fraction ? std::string(std::to_string(tok.width).size(), ' ') : std::to_string(tok.width); break;
      case Kind::Percent: out += '%'; break;
      case Kind::Literal: out += (blank_fraction && i > num_begin) ? std::string(tok.text.size(), ' ') : tok.text; break;
      default: break;
    }
  }
  return out;
}

// --- dates and times ---------------------------------------------------------------

constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<const char*, 7> kWeekdays = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"};

struct Civil {
  int64_t year;
  int month;
  int day;
};

// Proleptic Gregorian date of a day count from 1970-01-01.
Civil CivilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {y + (m <= 2), m, d};
}

std::string Pad(int64_t v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

constexpr double kMaxSerial = 2958466.0;  // 10000-01-01

std::string RenderDateTime(const Section& s, double v, bool date1904) {
  const auto& t = s.tokens;
  int sub_digits = 0;
  bool ampm = false, elapsed = false;
  for (const Token& tok : t) {
    if (tok.kind == Kind::SubSecond) sub_digits = std::max(sub_digits, tok.width);
    ampm |= tok.kind == Kind::AmPm;
    elapsed |= tok.kind == Kind::ElapsedHour || tok.kind == Kind::ElapsedMinute || tok.kind == Kind::ElapsedSecond;
  }
  int64_t sub_scale = 1;
  for (int k = 0; k < sub_digits; ++k) sub_scale *= 10;
  bool minus = elapsed && v < 0;
  if (elapsed) v = std::fabs(v);
  // Round to the smallest unit shown, then split; 23:59:59.6 shows as the next day.
  int64_t units = static_cast<int64_t>(std::floor(v * 86400.0 * sub_scale + 0.5));
  int64_t per_day = 86400 * sub_scale;
  int64_t days = units >= 0 ? units / per_day : -((-units + per_day - 1) / per_day);
  int64_t in_day = units - days * per_day;
  int64_t secs_total = units / sub_scale;
  int64_t sub = in_day % sub_scale;
  int64_t secs = in_day / sub_scale;
  int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs / 60 % 60), second = static_cast<int>(secs % 60);

  Civil date;
  int weekday;
  if (date1904) {
    date = CivilFromDays(days - 24107);  // 1904-01-01
    weekday = static_cast<int>(((days + 5) % 7 + 7) % 7);
  } else if (days == 60) {
    date = {1900, 2, 29};  // the leap day the 1900 system counts
    weekday = 3;
  } else {
    int64_t from_epoch = days < 60 ? days - 25568 : days - 25569;  // 1899-12-31 / 1899-12-30
    date = CivilFromDays(from_epoch);
    weekday = static_cast<int>(((from_epoch + 4) % 7 + 7) % 7);
  }

  std::string out = minus ? "-" : "";
  for (const Token& tok : t) {
    switch (tok.kind) {
      case Kind::Year:
        out += tok.width <= 2 ? Pad(date.year % 100, 2) : Pad(date.year, 4);
        break;
      case Kind::Month:
        if (tok.width <= 2) out += Pad(date.month, tok.width);
        else if (tok.width == 3) out += std::string(kMonths[date.month - 1]).substr(0, 3);
        else if (tok.width == 5) out += kMonths[date.month - 1][0];
        else out += kMonths[date.month - 1];
        break;
      case Kind::Day:
        if (tok.width <= 2) out += Pad(date.day, tok.width);
        else if (tok.width == 3) out += std::string(kWeekdays[weekday]).substr(0, 3);
        else out += kWeekdays[weekday];
        break;
      case Kind::Hour: {
        int h = hour;
        if (ampm) h = h % 12 == 0 ? 12 : h % 12;
        out += Pad(h, std::min(tok.width, 2));
        break;
      }
      case Kind::Minute: out += Pad(minute, std::min(tok.width, 2)); break;
      case Kind::Second: out += Pad(second, std::min(tok.width, 2)); break;
      case Kind::SubSecond: {
        std::string digits = Pad(sub, sub_digits);
        out += "." + digits.substr(0, tok.width);
        break;
      }
      case Kind::ElapsedHour: out += Pad(secs_total / 3600, tok.width); break;
      case Kind::ElapsedMinute: out += Pad(secs_total / 60, tok.width); break;
      case Kind::ElapsedSecond: out += Pad(secs_total, tok.width); break;
      case Kind::AmPm: {
        bool pm = hour >= 12;
        if (tok.text.size() == 5) {
          std::string_view word = tok.text;
          out += pm ? word.substr(3, 2) : word.substr(0, 2);
        } else {
          out += pm ? tok.text[2] : tok.text[0];
        }
        break;
      }
      case Kind::Literal: out += tok.text; break;
      case Kind::Digit: out += tok.ph == '0' ? "0" : ""; break;
      case Kind::Point: out += '.'; break;
      case Kind::Percent: out += '%'; break;
      default: break;
    }
  }
  return out;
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
  if (exp10 >= -9 && exp10 < 16) {
    Fixed f = ToFixed(value, 14 - exp10);
    std::string s = (value < 0 ? "-" : "") + (f.int_digits.empty() ? std::string("0") : f.int_digits);
    std::string frac = f.frac_digits;
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (!frac.empty()) s += "." + frac;
    return s;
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
    case 0: return "General";
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 5: return "\"$\"#,##0_);\\(\"$\"#,##0\\)";
    case 6: return "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)";
    case 7: return "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)";
    case 8: return "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ??" "/??";  // split: "??/" reads as a trigraph
    case 14: return "m/d/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "m/d/yyyy h:mm";
    case 37: return "#,##0_);\\(#,##0\\)";
    case 38: return "#,##0_);[Red]\\(#,##0\\)";
    case 39: return "#,##0.00_);\\(#,##0.00\\)";
    case 40: return "#,##0.00_);[Red]\\(#,##0.00\\)";
    case 41: return "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)";
    case 42: return "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)";
    case 43: return "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"??_);_(@_)";
    case 44: return "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"??_);_(@_)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mm:ss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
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
  if (chosen->general && chosen->tokens.size() == 1) return (sign ? "-" : "") + FormatGeneral(std::fabs(value));
  double a = std::fabs(value);
  const Section& s = *chosen;
  // Past year 9999 a date has no text; show the number.
  if (s.date) return a < kMaxSerial ? RenderDateTime(s, sign ? value : a, date1904) : FormatGeneral(value);
  for (int k = 0; k < s.percents; ++k) a *= 100;
  for (int k = 0; k < s.scale; ++k) a /= 1000;
  if (!std::isfinite(a)) return FormatGeneral(value);  // many "%" can overflow
  std::string body = s.fraction ? RenderFraction(s, a) : RenderDecimal(s, a);
  // No minus on a value that shows as zero.
  bool shows_digit = body.find_first_of("123456789") != std::string::npos;
  return (sign && shows_digit ? "-" : "") + body;
}

std::string NumberFormat::FormatText(std::string_view text) const {
  const Section* section = nullptr;
  for (const Section& s : sections_)
    if (s.text) section = &s;
  if (!section && sections_.size() == 4) section = &sections_[3];
  if (!section) return std::string(text);
  std::string out;
  for (const Token& tok : section->tokens) {
    if (tok.kind == Kind::At) out += text;
    else if (tok.kind == Kind::Literal) out += tok.text;
  }
  return out;
}

}  // namespace Platform
