// Cell texts from the reader against LibreOffice's "as shown" CSV export of
// the same workbooks (tests/data/workbooks, rebuilt by make_workbooks.sh),
// and against what the spreadsheet itself shows for a hand-built workbook.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/workbook_reader.h"
#include "xlsx_fixture.h"

namespace {

using Table = std::vector<std::vector<std::string>>;

const std::string kDir = std::string(DALVERO_TEST_DATA_DIR) + "/workbooks/";

Table ReadCsv(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  Table rows(1);
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
        field += text[++i];
      else if (c == '"')
        quoted = false;
      else
        field += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      rows.back().push_back(std::move(field));
      field.clear();
      rows.emplace_back();
    } else if (c != '\r') {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// In columns headed "General" the export may show fewer digits or a wider
// exponent ("1E+016") than we do: the number must be ours rounded to the
// digits it shows.
bool SameGeneralNumber(const std::string& ours, const std::string& theirs) {
  char* end = nullptr;
  double t = std::strtod(theirs.c_str(), &end);
  if (theirs.empty() || *end) return false;
  double o = std::strtod(ours.c_str(), &end);
  if (ours.empty() || *end) return false;
  std::string mantissa = theirs.substr(0, theirs.find_first_of("Ee"));
  int digits = 0;
  bool leading = true;
  for (char c : mantissa) {
    if (c < '0' || c > '9') continue;
    if (c != '0') leading = false;
    if (!leading) ++digits;
  }
  if (t == 0) return o == 0;
  double unit = std::pow(10.0, std::floor(std::log10(std::fabs(t))) - std::max(digits, 1) + 1);
  return std::fabs(o - t) <= unit * 0.5000001;
}

// LibreOffice saves "a/p" as "A/P" and still shows a lower-case marker; a
// spreadsheet shows the marker in the case the code is written in.
bool SameButAmPmCase(const std::string& code, std::string ours, std::string theirs) {
  if (code.find("a/p") == std::string::npos || ours.size() != theirs.size() || ours.empty()) return false;
  ours.back() = static_cast<char>(std::tolower(static_cast<unsigned char>(ours.back())));
  return ours == theirs;
}

// LibreOffice drops a decimal point that no digit follows ("#.##" shows 12
// as "12"); a spreadsheet keeps it ("12.", and "." for zero), and so do we.
bool SameButTrailingPoint(const std::string& ours, const std::string& theirs) { return ours == theirs + "."; }

TEST(WorkbookDisplayTest, MatchesLibreOfficeAsShownExport) {
  for (const char* book : {"py_formats", "py_1904", "lo_formats", "lo_formulas"}) {
    auto wb = Platform::Workbook::Open(kDir + book + ".xlsx");
    ASSERT_TRUE(wb) << wb.error().text;
    for (std::size_t s = 0; s < (*wb)->SheetNames().size(); ++s) {
      std::string sheet = (*wb)->SheetNames()[s];
      Table expected = ReadCsv(kDir + "csv/" + book + "-" + sheet + ".csv");
      ASSERT_FALSE(expected.empty()) << book << "-" << sheet;
      auto rows = (*wb)->Rows(s);
      ASSERT_TRUE(rows);
      std::vector<std::string> cells;
      std::size_t r = 0;
      for (; r < expected.size(); ++r) {
        auto more = (*rows)->Next(cells);
        ASSERT_TRUE(more) << more.error().text;
        if (!*more) cells.clear();
        ASSERT_LE(cells.size(), expected[r].size()) << book << "-" << sheet << " row " << r + 1;
        cells.resize(expected[r].size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
          bool general = expected[0][c].starts_with("General");
          if (cells[c] == expected[r][c] || (general && r > 0 && SameGeneralNumber(cells[c], expected[r][c])) ||
              (std::string(book).starts_with("lo_") && SameButAmPmCase(cells[0], cells[c], expected[r][c])) ||
              SameButTrailingPoint(cells[c], expected[r][c]))
            continue;
          ADD_FAILURE() << book << "-" << sheet << " row " << r + 1 << " column " << c + 1 << " (" << expected[r][0]
                        << "): ours \"" << cells[c] << "\", LibreOffice \"" << expected[r][c] << "\"";
        }
      }
      auto more = (*rows)->Next(cells);
      ASSERT_TRUE(more);
      EXPECT_FALSE(*more) << book << "-" << sheet << " has rows past the export";
    }
  }
}

// Every row of the first sheet of `book`, written to a temporary file.
Lib::Result<Table> ReadFirstSheet(const xlsx_fixture::Book& book) {
  const std::string path = ::testing::TempDir() + "display-" + std::to_string(::getpid()) + ".xlsx";
  if (!xlsx_fixture::Write(path, book)) return Lib::Fail("cannot write " + path);
  auto read = [&]() -> Lib::Result<Table> {
    auto wb = Platform::Workbook::Open(path);
    if (!wb) return std::unexpected(wb.error());
    auto rows = (*wb)->Rows(0);
    if (!rows) return std::unexpected(rows.error());
    Table table;
    std::vector<std::string> cells;
    while (true) {
      auto more = (*rows)->Next(cells);
      if (!more) return std::unexpected(more.error());
      if (!*more) return table;
      table.push_back(cells);
    }
  }();
  std::remove(path.c_str());
  return read;
}

// What a Chinese installation of the spreadsheet shows (its cached TEXT()
// results where LibreOffice shows otherwise), one cell per row of a
// hand-built workbook: a number under a built-in id or a format code.
TEST(WorkbookDisplayTest, ShowsCellsAsAChineseSpreadsheetDoes) {
  struct Case {
    int id;  // built-in id, or 0 for `code`
    const char* code;
    double value;
    const char* shown;
  };
  const double when = 44644.9461155324;  // 2022-03-24 22:42:24, a Thursday
  const double monday = 43486;           // 2019-01-21
  const Case cases[] = {
      // Locale date and time ids, which have no numFmt in the file.
      {27, "", when, "2022年3月"},
      {28, "", when, "3月24日"},
      {29, "", when, "3月24日"},
      {30, "", when, "3-24-22"},
      {31, "", when, "2022年3月24日"},
      {32, "", when, "22时42分"},
      {33, "", when, "22时42分24秒"},
      {34, "", when, "下午10时42分"},
      {35, "", when, "下午10时42分24秒"},
      {36, "", when, "2022年3月"},
      {50, "", when, "2022年3月"},
      {51, "", when, "3月24日"},
      {52, "", when, "2022年3月"},
      {53, "", when, "3月24日"},
      {54, "", when, "3月24日"},
      {55, "", 0.25, "上午6时00分"},
      {56, "", when, "下午10时42分24秒"},
      {57, "", when, "2022年3月"},
      {58, "", when, "3月24日"},
      // Chinese numerals: read out with units, fractions and years digit by digit.
      {0, "[DBNum1][$-804]General", 12323, "一万二千三百二十三"},
      {0, "[DBNum2][$-804]General", 12323, "壹万贰仟叁佰贰拾叁"},
      {0, "[DBNum3][$-804]General", 12323, "１万２千３百２十３"},
      {0, "[DBNum1]General", 12, "一十二"},
      {0, "[DBNum1]General", 10023, "一万〇二十三"},
      {0, "[DBNum2]General", 1000100, "壹佰万零壹佰"},
      {0, "[DBNum1]General", 0, "〇"},
      {0, "[DBNum1]0.00", -123.45, "-一百二十三.四五"},
      {0, "[DBNum2]0.00", 123.45, "壹佰贰拾叁.肆伍"},
      {0, "[DBNum3]#,##0.0", 12323.5, "１万２千３百２十３.５"},
      {0, "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", 36964, "二〇〇一年三月十四日"},
      {0, "[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", monday, "二〇一九年一月二十一日"},
      {0, "[DBNum2][$-804]yyyy\"年\"m\"月\"d\"日\"", monday, "贰零壹玖年壹月贰拾壹日"},
      {0, "[DBNum3][$-804]yyyy\"年\"m\"月\"d\"日\"", monday, "２０１９年１月２十１日"},
      // The system's long date and time forms replace the rest of the code.
      {0, "[$-F800]dddd, mmmm dd, yyyy", monday, "2019年1月21日星期一"},
      {0, "[$-x-sysdate]dddd, mmmm dd, yyyy", monday, "2019年1月21日星期一"},
      {0, "[$-F400]h:mm:ss AM/PM", when, "22:42:24"},
      {0, "G/通用格式", 1.5, "1.5"},
      {0, "aaaa", monday, "星期一"},
      // General switches to an exponent where the fixed form grows long.
      {0, "General", 3.5068523895692182E-6, "3.50685238956922E-06"},
      // Serials before day 1 are day 0 of January 1900.
      {0, "yyyy/mm/dd", 0.5, "1900/01/00"},
      {0, "d-mmm", 0.5, "0-Jan"},
      {0, "dddd", 0.5, "Saturday"},
      {0, "dddd", 1, "Sunday"},
      // Codes the spreadsheet reads its own way.
      {0, "hh:mm:ss.000 am/pm", 52527.0 / 86400, "02:35:27.000 PM"},
      {0, "s:m\" @ hour \"[hh]", 3.14159, "53:23 @ hour 75"},
      {0, "[s]\" [yes, \"ss\"] seconds\"", 3.14159, "271433 [yes, 271433] seconds"},
      {0, "#,##.#", 1234567, "1,234,567."},
      {0, "?,?????????", 1234567, "    1,234,567"},
      {0, "0.00e+00", 3.14159, "3.14e+00"},
  };
  xlsx_fixture::Book book;
  std::string xml;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    int id = cases[i].id;
    if (id == 0) {
      id = 164 + static_cast<int>(i);
      book.num_fmts.push_back({id, cases[i].code});
    }
    book.xf_num_fmt_ids.push_back(id);
    char value[64];
    std::snprintf(value, sizeof value, "%.17g", cases[i].value);
    xml += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" s=\"" +
           std::to_string(i + 1) + "\"><v>" + value + "</v></c></row>";
  }
  book.sheets = {{"S", xml}};
  auto shown = ReadFirstSheet(book);
  ASSERT_TRUE(shown) << shown.error().text;
  ASSERT_EQ(shown->size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ((*shown)[i], std::vector<std::string>{cases[i].shown})
        << (cases[i].id ? "id " + std::to_string(cases[i].id) : cases[i].code);
}

// Cells whose XML other writers shape differently.
TEST(WorkbookDisplayTest, ReadsCellsOtherWritersShapeTheirOwnWay) {
  xlsx_fixture::Book book;
  book.shared_strings = {"s"};
  book.xf_num_fmt_ids = {14};
  // A conditional format's own numFmt reuses id 14: the cells keep their date.
  book.dxf_num_fmts = {{14, "0.00%"}};
  book.sheets = {{"S",
                  "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>42062</v></c><c r=\"B1\" t=\"s\"><v/></c></row>"
                  "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v></v></c></row>"
                  "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>inl</t></is><v>5</v></c>"
                  "<c r=\"B3\" t=\"inlineStr\"><is><t>a_x0000_b</t></is></c></row>"}};
  auto read = ReadFirstSheet(book);
  ASSERT_TRUE(read) << read.error().text;
  using namespace std::string_literals;
  EXPECT_EQ(*read, (Table{{"2/27/2015"}, {"s"}, {"inl", "a\0b"s}}));
}

}  // namespace
