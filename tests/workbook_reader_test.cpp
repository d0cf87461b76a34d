#include "platform/workbook_reader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "xlsx_fixture.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

class WorkbookReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("wbreader-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const xlsx_fixture::Book& book) {
    std::string path = (dir_ / "book.xlsx").string();
    EXPECT_TRUE(xlsx_fixture::Write(path, book));
    return path;
  }

  static Lib::Result<Rows> ReadSheet(Platform::Workbook& wb, std::size_t index) {
    auto rows = wb.Rows(index);
    if (!rows) return std::unexpected(rows.error());
    Rows out;
    std::vector<std::string> cells;
    while (true) {
      auto more = (*rows)->Next(cells);
      if (!more) return std::unexpected(more.error());
      if (!*more) return out;
      out.push_back(cells);
    }
  }

  fs::path dir_;
};

TEST_F(WorkbookReaderTest, GivesSheetsInOrderAndCellsAsDisplayed) {
  xlsx_fixture::Book book;
  book.shared_strings = {"shared", "1,5", "Ann"};
  book.num_fmts = {{164, "yyyy-mm-dd"}, {165, "\"<\"@\">\""}};
  book.xf_num_fmt_ids = {10, 164, 3, 165};  // xf 1: 0.00%, 2: date, 3: #,##0, 4: text section
  book.sheets = {
      {"Zeta",
       "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
       "<c r=\"C1\" t=\"inlineStr\"><is><r><t>ri</t></r><r><t>ch</t></r><rPh><t>x</t></rPh></is></c></row>"
       "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0.5</v></c><c r=\"B2\" s=\"2\"><v>45292</v></c><c r=\"C2\" "
       "s=\"3\"><v>1234567</v></c>"
       "<c r=\"D2\" s=\"4\" t=\"s\"><v>2</v></c></row>"
       "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"b\"><v>0</v></c><c r=\"C3\" "
       "t=\"e\"><v>#N/A</v></c></row>"
       "<row r=\"4\"><c r=\"A4\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c><c r=\"B4\"><f>1+2</f><v>3</v></c>"
       "<c r=\"C4\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"D4\"><f>NOW()</f></c></row>"
       "<row r=\"5\"><c r=\"A5\" t=\"inlineStr\"><is><t>line_x000D_end</t></is></c></row>"},
      {"Alpha", xlsx_fixture::Rows({{"x"}})},
  };
  auto wb = Platform::Workbook::Open(Write(book));
  ASSERT_TRUE(wb) << wb.error().text;
  EXPECT_EQ((*wb)->SheetNames(), (std::vector<std::string>{"Zeta", "Alpha"}));
  auto rows = ReadSheet(**wb, 0);
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(*rows, (Rows{{"shared", "1,5", "rich"},
                         {"50.00%", "2024-01-01", "1,234,567", "<Ann>"},
                         {"TRUE", "FALSE", "#N/A"},
                         {"ab", "3", "#DIV/0!", ""},
                         {"line\rend"}}));
  EXPECT_EQ(*ReadSheet(**wb, 1), (Rows{{"x"}}));
  EXPECT_TRUE((*wb)->Close());
  EXPECT_FALSE((*wb)->Rows(0));
}

TEST_F(WorkbookReaderTest, FillsMissingRowsAndColumnsAndIgnoresFormattingOnlyCells) {
  xlsx_fixture::Book book;
  book.xf_num_fmt_ids = {2};
  book.sheets = {{"S",
                  "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>3</v></c><c r=\"E1\" s=\"1\"/></row>"
                  "<row r=\"2\"><c r=\"B2\" s=\"1\"/></row>"  // formatting only: no stored row
                  "<row r=\"4\"><c r=\"B4\"><v>7</v></c></row>"
                  "<row><c><v>8</v></c><c><v>9</v></c></row>"  // no references: row 5, columns A and B
                  "<row r=\"9\" customHeight=\"1\"/><row r=\"10\"><c r=\"A10\" s=\"1\"/></row>"}};
  auto wb = Platform::Workbook::Open(Write(book));
  ASSERT_TRUE(wb) << wb.error().text;
  auto rows = ReadSheet(**wb, 0);
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ(*rows, (Rows{{"1", "", "3"}, {}, {}, {"", "7"}, {"8", "9"}}));
}

TEST_F(WorkbookReaderTest, UsesThe1904DateSystem) {
  xlsx_fixture::Book book;
  book.date1904 = true;
  book.xf_num_fmt_ids = {14};
  book.sheets = {{"S",
                  "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c><c r=\"B1\" s=\"1\" "
                  "t=\"d\"><v>2024-01-01T00:00:00</v></c></row>"}};
  auto wb = Platform::Workbook::Open(Write(book));
  ASSERT_TRUE(wb) << wb.error().text;
  EXPECT_EQ(*ReadSheet(**wb, 0), (Rows{{"1/1/1904", "1/1/2024"}}));
}

TEST_F(WorkbookReaderTest, ReportsBrokenFilesAsErrors) {
  std::string junk = (dir_ / "junk.xlsx").string();
  std::ofstream(junk) << "not a zip";
  EXPECT_FALSE(Platform::Workbook::Open(junk));
  EXPECT_FALSE(Platform::Workbook::Open((dir_ / "missing.xlsx").string()));

  struct Case {
    const char* name;
    std::string sheet_data;
  } cases[] = {
      {"unknown shared string", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>"},
      {"rows out of order", "<row r=\"3\"><c r=\"A3\"><v>1</v></c></row><row r=\"2\"><c r=\"A2\"><v>1</v></c></row>"},
      {"column past XFD", "<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"},
      {"row past the last", "<row r=\"1048577\"><c r=\"A1048577\"><v>1</v></c></row>"},
      {"bad number", "<row r=\"1\"><c r=\"A1\"><v>1x</v></c></row>"},
      {"malformed XML", "<row r=\"1\"><c r=\"A1\"><v>1</v></row>"},
  };
  for (const Case& c : cases) {
    xlsx_fixture::Book book;
    book.sheets = {{"S", c.sheet_data}};
    auto wb = Platform::Workbook::Open(Write(book));
    ASSERT_TRUE(wb) << c.name;
    auto rows = ReadSheet(**wb, 0);
    EXPECT_FALSE(rows) << c.name;
  }
}

// Entity declarations are how a few bytes of XML expand into gigabytes.
TEST_F(WorkbookReaderTest, RefusesPartsThatDeclareEntities) {
  const std::string bomb = "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>";
  xlsx_fixture::Book book;
  book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&b;</t></is></c></row>"}};
  book.sheets[0].doctype = bomb;
  auto wb = Platform::Workbook::Open(Write(book));
  ASSERT_TRUE(wb);
  auto rows = ReadSheet(**wb, 0);
  ASSERT_FALSE(rows);
  EXPECT_NE(rows.error().text.find("entity declaration"), std::string::npos) << rows.error().text;

  book.sheets[0].doctype.clear();
  book.shared_strings_doctype = bomb;
  auto opened = Platform::Workbook::Open(Write(book));
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().text.find("entity declaration"), std::string::npos) << opened.error().text;
}

// Shared strings stay in memory while the workbook is open, so their total
// is bounded: a small archive can inflate into far more text than that.
TEST_F(WorkbookReaderTest, RefusesMoreSharedStringsThanTheLimit) {
  xlsx_fixture::Book book;
  book.sheets = {{"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row>"}};
  book.shared_strings = {"first", std::string(8 << 20, 'x')};  // compresses to a few KiB
  const std::string path = Write(book);
  EXPECT_LT(fs::file_size(path), 100000u);

  auto refused = Platform::Workbook::Open(path, {.shared_string_bytes = 1 << 20});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "workbook part xl/sharedStrings.xml holds more than 1048576 bytes of shared strings");

  auto opened = Platform::Workbook::Open(path, {.shared_string_bytes = 9 << 20});
  ASSERT_TRUE(opened) << opened.error().text;
  auto rows = ReadSheet(**opened, 0);
  ASSERT_TRUE(rows) << rows.error().text;
  EXPECT_EQ((*rows)[0][0].size(), std::size_t{8} << 20);
}

// A row's text is bounded while it is read, before it is held: one huge
// cell, or one shared string repeated across a row, or a format repeating it.
TEST_F(WorkbookReaderTest, RefusesARowWithMoreTextThanTheLimit) {
  const std::size_t limit = 1 << 20;
  struct Case {
    const char* name;
    xlsx_fixture::Sheet sheet;
    const char* cell;  // where the row gives out, or none when it fits
  } cases[] = {
      {"one long cell", {"S", "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", 3 << 20}, "A2"},
      {"a cell at the limit", {"S", "", limit}, nullptr},
      {"a shared string twice",
       {"S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"},
       "B1"},
      {"a format repeating it", {"S", "<row r=\"1\"><c r=\"C1\" s=\"1\" t=\"s\"><v>0</v></c></row>"}, "C1"},
  };
  for (Case& c : cases) {
    xlsx_fixture::Book book;
    book.shared_strings = {std::string(limit / 2 + 1, 's')};
    book.num_fmts = {{164, "@@"}};
    book.xf_num_fmt_ids = {164};
    book.sheets = {c.sheet};
    auto wb = Platform::Workbook::Open(Write(book), {.row_text_bytes = limit});
    ASSERT_TRUE(wb) << wb.error().text;
    auto rows = ReadSheet(**wb, 0);
    if (!c.cell) {
      ASSERT_TRUE(rows) << c.name << ": " << rows.error().text;
      EXPECT_EQ(rows->back()[0].size(), limit) << c.name;
      continue;
    }
    ASSERT_FALSE(rows) << c.name;
    std::string row(c.cell + 1);
    EXPECT_EQ(rows.error().text,
              "row " + row + " of sheet S holds more than 1048576 bytes of text (at cell " + c.cell + ")")
        << c.name;
  }
}

}  // namespace
