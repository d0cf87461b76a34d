// Rendering of a parsed section: decimal and scientific numbers, fractions,
// dates and times.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "platform/number_format_sections.h"

namespace Platform::number_format_detail {

// --- decimal digits ------------------------------------------------------------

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
      // A separator not yet reached by a digit is blank under '?', as its digit is.
      if (grouping_ && p > 0 && p % 3 == 0 && (started_ || ph == '?')) out += started_ ? ',' : ' ';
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
    double mantissa = a / std::pow(10.0, exponent);
    Fixed m = ToFixed(std::isfinite(mantissa) ? mantissa : 0, n_frac);
    if (!hash_int && static_cast<int>(m.int_digits.size()) > std::max(n_int, 1)) ++exponent;  // 9.99 -> 10.0
  }
  double shown = s.scientific ? a / std::pow(10.0, exponent) : a;
  if (!std::isfinite(shown)) return FormatGeneral(a);  // dozens of placeholders can push 10^exponent out of range
  Fixed f = ToFixed(shown, n_frac);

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
        out += '.';                           // also when every fraction digit vanished: "#.##" shows 12 as "12."
        break;
      case Kind::Percent:
        out += '%';
        break;
      case Kind::Exponent:
        out += tok.text;
        if (exponent < 0)
          out += '-';
        else if (tok.width)
          out += '+';
        break;
      case Kind::Literal:
        out += tok.text;
        break;
      case Kind::General:
        out += FormatGeneral(a);
        break;
      default:
        break;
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
    p0 = p1;
    q0 = q1;
    p1 = p2;
    q1 = q2;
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
      case Kind::Slash:
        out += blank_fraction ? ' ' : '/';
        break;
      case Kind::FixedDenom:
        out += blank_fraction ? std::string(std::to_string(tok.width).size(), ' ') : std::to_string(tok.width);
        break;
      case Kind::Percent:
        out += '%';
        break;
      case Kind::Literal:
        out += (blank_fraction && i > num_begin) ? std::string(tok.text.size(), ' ') : tok.text;
        break;
      default:
        break;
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

std::string RenderDateTime(const Section& s, double v, bool date1904) {
  const auto& t = s.tokens;
  int sub_digits = 0;
  bool ampm = false, elapsed = false, elapsed_seconds = false;
  for (const Token& tok : t) {
    if (tok.kind == Kind::SubSecond) sub_digits = std::max(sub_digits, tok.width);
    ampm |= tok.kind == Kind::AmPm;
    elapsed |= tok.kind == Kind::ElapsedHour || tok.kind == Kind::ElapsedMinute || tok.kind == Kind::ElapsedSecond;
    elapsed_seconds |= tok.kind == Kind::ElapsedSecond;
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
  int hour = static_cast<int>(secs / 3600), minute = static_cast<int>(secs / 60 % 60),
      second = static_cast<int>(secs % 60);

  Civil date;
  int weekday;
  if (date1904) {
    date = CivilFromDays(days - 24107);  // 1904-01-01
    weekday = static_cast<int>(((days + 5) % 7 + 7) % 7);
  } else {
    // The 1900 system counts a 1900-02-29 and a day 0 of January 1900, so
    // its weekdays before March 1900 are a day off the calendar's.
    if (days == 60)
      date = {1900, 2, 29};
    else if (days == 0)
      date = {1900, 1, 0};
    else
      date = CivilFromDays(days < 60 ? days - 25568 : days - 25569);  // 1899-12-31 / 1899-12-30
    weekday = static_cast<int>(((days + 6) % 7 + 7) % 7);
  }

  // Counts in Chinese numerals under [DBNum1]..[DBNum3]; years digit by digit.
  auto count = [&](int64_t v, int width) {
    return s.numerals ? NumeralNumber(std::to_string(v), s.numerals, true) : Pad(v, width);
  };
  auto digits = [&](std::string text) { return s.numerals ? NumeralDigits(text, s.numerals) : text; };

  std::string out = minus ? "-" : "";
  for (const Token& tok : t) {
    switch (tok.kind) {
      case Kind::Year:
        out += digits(tok.width <= 2 ? Pad(date.year % 100, 2) : Pad(date.year, 4));
        break;
      case Kind::Month:
        if (tok.width <= 2)
          out += count(date.month, tok.width);
        else if (tok.width == 3)
          out += std::string(kMonths[date.month - 1]).substr(0, 3);
        else if (tok.width == 5)
          out += kMonths[date.month - 1][0];
        else
          out += kMonths[date.month - 1];
        break;
      case Kind::Day:
        if (tok.width <= 2)
          out += count(date.day, tok.width);
        else if (tok.width == 3)
          out += std::string(kWeekdays[weekday]).substr(0, 3);
        else
          out += kWeekdays[weekday];
        break;
      case Kind::CjkWeekday:
        out += CjkWeekdayName(weekday, tok.width == 3);
        break;
      case Kind::Hour: {
        int h = hour;
        if (ampm) h = h % 12 == 0 ? 12 : h % 12;
        out += count(h, std::min(tok.width, 2));
        break;
      }
      case Kind::Minute:
        out += count(minute, std::min(tok.width, 2));
        break;
      // Beside an elapsed [s], "ss" is the elapsed count too.
      case Kind::Second:
        out += count(elapsed_seconds ? secs_total : second, std::min(tok.width, 2));
        break;
      case Kind::SubSecond:
        out += "." + digits(Pad(sub, sub_digits).substr(0, tok.width));
        break;
      case Kind::ElapsedHour:
        out += count(secs_total / 3600, tok.width);
        break;
      case Kind::ElapsedMinute:
        out += count(secs_total / 60, tok.width);
        break;
      case Kind::ElapsedSecond:
        out += count(secs_total, tok.width);
        break;
      case Kind::AmPm: {
        // "AM/PM" prints in capitals however it is written; "a/p" keeps its case.
        std::string_view word = tok.text;
        std::size_t bar = word.find('/');
        std::string mark(hour >= 12 ? word.substr(bar + 1) : word.substr(0, bar));
        if (word.size() == 5)
          for (char& c : mark) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out += mark;
        break;
      }
      case Kind::Literal:
        out += tok.text;
        break;
      case Kind::Digit:
        out += tok.ph == '0' ? "0" : "";
        break;
      case Kind::Point:
        out += '.';
        break;
      case Kind::Percent:
        out += '%';
        break;
      default:
        break;
    }
  }
  return out;
}

}  // namespace Platform::number_format_detail
