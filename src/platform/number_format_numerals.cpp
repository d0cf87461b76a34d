// Chinese numerals of the [DBNum1]..[DBNum3] format modifiers and the
// Chinese weekday names.
#include <array>

#include "platform/number_format_sections.h"

namespace Platform::number_format_detail {

namespace {

using Digits = std::array<const char*, 10>;
constexpr std::array<Digits, 3> kDigits = {{
    {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
    {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"},
    {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"},
}};
// Units within a group of four digits: ones, tens, hundreds, thousands.
constexpr std::array<std::array<const char*, 4>, 3> kUnits = {{
    {"", "十", "百", "千"},
    {"", "拾", "佰", "仟"},
    {"", "十", "百", "千"},
}};

const Digits& DigitsOf(int style) { return kDigits[style >= 1 && style <= 3 ? style - 1 : 0]; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// 万 for the second group of four digits, 亿 for the third, 万亿 for the fourth...
std::string GroupName(std::size_t group) {
  std::string name = group % 2 ? "万" : "";
  for (std::size_t k = 0; k < group / 2; ++k) name += "亿";
  return name;
}

}  // namespace

std::string NumeralDigits(std::string_view digits, int style) {
  const Digits& d = DigitsOf(style);
  std::string out;
  for (char c : digits) out += IsDigit(c) ? d[c - '0'] : std::string(1, c);
  return out;
}

std::string NumeralNumber(std::string_view digits, int style, bool date_count) {
  const Digits& d = DigitsOf(style);
  const auto& units = kUnits[style >= 1 && style <= 3 ? style - 1 : 0];
  std::size_t first = digits.find_first_not_of('0');
  if (first == std::string_view::npos) return d[0];
  digits.remove_prefix(first);
  std::string out;
  bool zero_pending = false;  // zeros since the last digit read out: one 零 before the next
  bool group_used = false;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    std::size_t pos = digits.size() - 1 - i;
    std::size_t unit = pos % 4, group = pos / 4;
    char c = digits[i];
    if (c == '0') {
      zero_pending = true;
    } else {
      if (zero_pending) out += d[0];
      zero_pending = false;
      group_used = true;
      bool bare_ten = date_count && c == '1' && unit == 1 && out.empty();
      if (!bare_ten) out += d[c - '0'];
      out += units[unit];
    }
    if (unit == 0) {
      if (group > 0 && group_used) out += GroupName(group);
      group_used = false;
    }
  }
  return out;
}

std::string NumeralText(std::string_view rendered, int style) {
  std::string out;
  std::size_t i = 0;
  while (i < rendered.size()) {
    if (!IsDigit(rendered[i])) {
      out += rendered[i++];
      continue;
    }
    // The run of digits, with the commas that group them.
    std::string digits;
    std::size_t j = i;
    while (j < rendered.size() &&
           (IsDigit(rendered[j]) || (rendered[j] == ',' && j + 1 < rendered.size() && IsDigit(rendered[j + 1])))) {
      if (rendered[j] != ',') digits += rendered[j];
      ++j;
    }
    char before = i > 0 ? rendered[i - 1] : '\0';
    bool exponent = (before == '+' || before == '-') && i > 1 && (rendered[i - 2] == 'E' || rendered[i - 2] == 'e');
    out += before == '.' || exponent ? NumeralDigits(digits, style) : NumeralNumber(digits, style, false);
    i = j;
  }
  return out;
}

std::string CjkWeekdayName(int weekday, bool short_form) {
  constexpr std::array<const char*, 7> kNames = {"日", "一", "二", "三", "四", "五", "六"};
  std::string name = kNames[static_cast<std::size_t>(weekday) % 7];
  return short_form ? name : "星期" + name;
}

}  // namespace Platform::number_format_detail
