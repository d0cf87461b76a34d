// Displayed text of a workbook cell: a value rendered through a spreadsheet
// number-format code ("#,##0.00", "yyyy-mm-dd", "0%;[Red]-0%", "@"...), in the
// en-US conventions a spreadsheet uses when no locale says otherwise; the
// locale's own forms (locale date ids, [$-F800] system dates, [DBNum1]
// numerals, 上午/下午) are the Chinese ones.
//
// A NumberFormat is parsed once per distinct code and is immutable afterwards,
// so one instance can be shared by any number of threads. Parsing never fails:
// parts a renderer cannot use (colours, conditions' colours, locale tags,
// fill characters) are read and dropped, and unknown characters print as
// themselves.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Platform {

// The code of a built-in number-format id (0-58), or an empty view for ids
// that have no fixed code. Id 0 is "General"; the locale date and time ids
// (27-36, 50-58) have their Chinese codes.
std::string_view BuiltinNumberFormatCode(int id);

class NumberFormat {
 public:
  // "General".
  NumberFormat();
  ~NumberFormat();
  NumberFormat(const NumberFormat&);
  NumberFormat(NumberFormat&&) noexcept;
  NumberFormat& operator=(const NumberFormat&);
  NumberFormat& operator=(NumberFormat&&) noexcept;
  static NumberFormat Parse(std::string_view code);

  // `date1904`: serial 0 is 1904-01-01 instead of 1899-12-31.
  std::string FormatNumber(double value, bool date1904 = false) const;
  std::string FormatText(std::string_view text) const;

  // Whether the format shows numbers as dates or times.
  bool IsDateTime() const;

  struct Token;
  struct Section;

 private:
  std::vector<Section> sections_;
  std::vector<std::size_t> numeric_;  // the sections that show numbers, in order
  bool conditional_ = false;          // some section has a [condition]
};

// The text "General" gives a number: up to 15 significant digits, no
// trailing zeros, scientific notation from 1E+15 on and below 0.0001 when the
// fixed form would be long (3.50685238956922E-06).
std::string FormatGeneral(double value);

}  // namespace Platform
