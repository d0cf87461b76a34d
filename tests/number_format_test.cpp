/*
 * Checks NumberFormat against spreadsheet format codes: each case parses a code with
 * NumberFormat::Parse and compares the text that FormatNumber or FormatText gives for one value.
 * The tables cover General output to 15 significant digits, digit placeholders, thousands scaling,
 * percent, exponents, fractions, sections and conditions, dates in the 1900 and 1904 systems,
 * elapsed times, text sections and built-in format ids. The last test feeds broken codes and
 * extreme values and expects either no fatal failure or the plain number.
 */
#include "platform/number_format.h"

#include <gtest/gtest.h>

namespace {

using Platform::FormatGeneral;
using Platform::NumberFormat;

// One row of a table: the format code, the value fed to FormatNumber, and the exact text expected,
// trailing spaces included.
struct Case {
  const char* code;
  double value;
  const char* shown;
};

// Trailing spaces in expected texts come from ? placeholders and _ padding, which keep a
// character's width; the * fill adds nothing here, so "*-0" gives just "7".
TEST(NumberFormatTest, RendersNumbersAsASpreadsheetShowsThem) {
  const Case cases[] = {
      {"General", 1234.5, "1234.5"},
      {"General", -0.1, "-0.1"},
      {"General", 0.1 + 0.2, "0.3"},  // binary noise past 15 digits
      {"General", 1e20, "1E+20"},
      {"General", 1.23e15, "1.23E+15"},  // a 16th digit would be made up
      {"General", 123456789012345, "123456789012345"},
      {"General", 0.00005, "0.00005"},
      {"General", 3.5068523895692182E-6, "3.50685238956922E-06"},
      {"General", 1.5e-12, "1.5E-12"},
      {"0", 2.5, "3"},  // half away from zero
      {"0.00", 0.125, "0.13"},
      {"0.00", -1.005, "-1.01"},
      {"#,##0", 1234567.4, "1,234,567"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 0, "0"},
      {"#.##", 0.5, ".5"},
      {"0.0#", 3, "3.0"},
      {"#.##", 12, "12."},  // the point stays when no fraction digit shows
      {"?.??", 1.5, "1.5 "},
      {"000-00", 12345, "123-45"},
      {"#,##0,", 1234567, "1,235"},
      {"0.0,,", 2500000, "2.5"},
      {"0%", 0.256, "26%"},
      {"0.00%", -0.5, "-50.00%"},
      {"0.00E+00", 12345, "1.23E+04"},
      {"0.00E+00", 0.00012, "1.20E-04"},
      {"0.00E+00", 9.999, "1.00E+01"},
      {"0.0E-0", 12345, "1.2E4"},
      {"##0.0E+0", 12345, "12.3E+3"},
      {"# ?/?", 1.5, "1 1/2"},
      {"# ???"
       "/???",
       3.14159, "3  16/113"},
      {"?/?", 1.25, "5/4"},
      {"# ?/8", 2.375, "2 3/8"},
      {"# ?/?", 2, "2    "},
      {"0;(0);\"zero\"", -5, "(5)"},
      {"0;(0);\"zero\"", 0, "zero"},
      {"0;-0;;@", 0, ""},
      {"[Red]0.0;[Blue]-0.0", -2, "-2.0"},
      {"[>=100]\"big\";[<0]\"neg\";\"small\"", 150, "big"},
      {"[>=100]\"big\";[<0]\"neg\";\"small\"", -1, "neg"},
      {"[>=100]\"big\";[<0]\"neg\";\"small\"", 5, "small"},
      {"[$€-407]#,##0.00", 1234.5, "€1,234.50"},
      {"[$-409]0.0", 1, "1.0"},
      {"\"$\"#,##0_);\\(\"$\"#,##0\\)", -1234, "($1,234)"},
      {"\"$\"#,##0_);\\(\"$\"#,##0\\)", 1234, "$1,234 "},
      {"#,##0 \"units\"", 12, "12 units"},
      {"\\#0", 7, "#7"},
      {"*-0", 7, "7"},
      {"0", -0.4, "0"},
  };
  // The code and the value go into the failure message so that a failing row can be told apart
  // from the others.
  for (const Case& c : cases)
    EXPECT_EQ(NumberFormat::Parse(c.code).FormatNumber(c.value), c.shown) << c.code << " " << c.value;
}

// Serial 45292 is 2024-01-01 in the 1900 system, and serial 60 is the 29 February 1900 that system
// counts, so 59 and 61 fall on either side of it. Fractions are times of day, so 0.75 is 18:00,
// and bracketed [h] or [mm] count elapsed hours or minutes past 24 or 60.
TEST(NumberFormatTest, RendersDatesAndTimes) {
  const Case cases[] = {
      {"yyyy-mm-dd", 45292, "2024-01-01"},
      {"m/d/yy", 45350.75, "2/28/24"},
      {"d-mmm-yy", 36526, "1-Jan-00"},
      {"dddd, mmmm d, yyyy", 45292, "Monday, January 1, 2024"},
      {"ddd mmm", 45293, "Tue Jan"},
      {"mmmmm", 45292, "J"},
      {"yyyy-mm-dd", 60, "1900-02-29"},  // the 1900 system's extra day
      {"yyyy-mm-dd", 59, "1900-02-28"},
      {"yyyy-mm-dd", 61, "1900-03-01"},
      {"h:mm", 0.75, "18:00"},
      {"hh:mm:ss", 0.5000057, "12:00:00"},
      {"h:mm AM/PM", 0.75, "6:00 PM"},
      {"h:mm AM/PM", 0.0, "12:00 AM"},
      {"h:mm:ss a/p", 0.25, "6:00:00 a"},
      {"mm:ss.0", 0.00071759, "01:02.0"},
      {"hh:mm:ss", 0.999999, "00:00:00"},  // rounds into the next day
      {"[h]:mm:ss", 1.5, "36:00:00"},
      {"[mm]:ss", 0.0625, "90:00"},
      {"[h]:mm", -0.5, "-12:00"},
      {"yyyy-mm-dd hh:mm", 45292.5, "2024-01-01 12:00"},
      {"m/d/yyyy h:mm", 45292.25, "1/1/2024 6:00"},
      {"[$-409]mmmm yyyy;@", 45292, "January 2024"},
      {"yyyy-mm-dd", 2958465, "9999-12-31"},
      {"[h]:mm", 1e300, "1E+300"},  // past year 9999: the number
  };
  for (const Case& c : cases)
    EXPECT_EQ(NumberFormat::Parse(c.code).FormatNumber(c.value), c.shown) << c.code << " " << c.value;
  // The second argument selects the 1904 system: serial 0 is 1904-01-01 there, and 43830 names the
  // same day that 45292 does in the 1900 system, 1462 serials apart.
  EXPECT_EQ(NumberFormat::Parse("yyyy-mm-dd").FormatNumber(0, true), "1904-01-01");
  EXPECT_EQ(NumberFormat::Parse("yyyy-mm-dd").FormatNumber(43830, true), "2024-01-01");
  EXPECT_TRUE(NumberFormat::Parse("[h]:mm").IsDateTime());
  EXPECT_FALSE(NumberFormat::Parse("0.00").IsDateTime());
}

// A fourth section formats text, with @ standing for the text; a code with no text section gives
// the text unchanged, and "@" alone shows a number in General form.
TEST(NumberFormatTest, RendersTextThroughTheTextSection) {
  EXPECT_EQ(NumberFormat::Parse("@").FormatText("abc"), "abc");
  EXPECT_EQ(NumberFormat::Parse("\"Name: \"@").FormatText("Ann"), "Name: Ann");
  EXPECT_EQ(NumberFormat::Parse("0;-0;0;\"<\"@\">\"").FormatText("x"), "<x>");
  EXPECT_EQ(NumberFormat::Parse("0.00").FormatText("x"), "x");
  EXPECT_EQ(NumberFormat::Parse("@").FormatNumber(12.5), "12.5");
  EXPECT_EQ(NumberFormat::Parse("0;0;0;\"fixed\"").FormatText("x"), "fixed");
}

// Id 10 is a percent code, 14 a date and 46 counts elapsed hours, so 1.25 days shows as 30:00:00;
// id 23 has no code and gives an empty string.
TEST(NumberFormatTest, BuiltinIdsHaveTheirCodes) {
  EXPECT_EQ(NumberFormat::Parse(Platform::BuiltinNumberFormatCode(10)).FormatNumber(0.1234), "12.34%");
  EXPECT_EQ(NumberFormat::Parse(Platform::BuiltinNumberFormatCode(14)).FormatNumber(45292), "1/1/2024");
  EXPECT_EQ(NumberFormat::Parse(Platform::BuiltinNumberFormatCode(46)).FormatNumber(1.25), "30:00:00");
  EXPECT_TRUE(Platform::BuiltinNumberFormatCode(23).empty());
}

// For the list of broken codes, the only thing checked is that each one parses and formats without
// a fatal failure.
TEST(NumberFormatTest, SurvivesBrokenCodes) {
  for (const char* code : {"", "\"", "[", "[>", "0.0E+", "#/", "\\", "_", "*", ";;;;;;", "[h", "?/0", "0/9999999999",
                           "#/33333333333333333"})
    EXPECT_NO_FATAL_FAILURE(NumberFormat::Parse(code).FormatNumber(-12.345)) << code;
  // Infinity has no digits to show, so General gives the spreadsheet error text instead.
  EXPECT_EQ(FormatGeneral(1.0 / 0.0), "#NUM!");
  EXPECT_EQ(NumberFormat::Parse(" ?/#").FormatNumber(1e302), "1E+302");
  EXPECT_EQ(NumberFormat::Parse(std::string(40, '#') + "0E+0").FormatNumber(1e-300), "1E-300");
  // Each of the two hundred percent signs multiplies by 100, so 1e10 grows past the double range
  // and the formatter shows the plain number.
  EXPECT_EQ(NumberFormat::Parse(std::string(200, '%')).FormatNumber(1e10), "10000000000");  // overflows to inf
}

}  // namespace
