/*
 * Checks importing whole workbooks into the editor store with EditorXlsx::Open and CopyDataToDB.
 * It covers the VOLUME rows and generated keys, column types taken from the first data row, and
 * cell number formats turned into text. It also covers stopping at the first sheet that cannot be
 * imported, the extension check in Open, and ImportDataToDB reached through the app's operation
 * catalogue. The fixture writes each workbook with xlsx_fixture into a temporary folder,
 * optionally with cell style format ids and custom number formats, and reads the results back with
 * Rows.
 */
#include "editor/editor_xlsx.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "lib/sql_text.h"
#include "store_test_support.h"
#include "xlsx_fixture.h"

namespace {

namespace fs = std::filesystem;
using store_test::Rows;
using Table = std::vector<std::vector<std::string>>;

class EditorXlsxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = Editor::NewSQL();
    ASSERT_TRUE(store) << store.error().text;
    store_ = *store;
  }

  // xfs gives the number format ids for the cell styles that cells name with s. num_fmts defines
  // custom format codes by id.
  std::string Write(const std::string& file, const std::vector<xlsx_fixture::Sheet>& sheets, std::vector<int> xfs = {},
                    std::vector<std::pair<int, std::string>> num_fmts = {}) {
    xlsx_fixture::Book book;
    book.sheets = sheets;
    book.xf_num_fmt_ids = std::move(xfs);
    book.num_fmts = std::move(num_fmts);
    std::string path = (tmp_.path() / file).string();
    EXPECT_TRUE(xlsx_fixture::Write(path, book));
    return path;
  }

  Lib::Status Import(const std::string& path) {
    Editor::EditorXlsx importer;
    if (auto st = importer.Open(path); !st) return st;
    return importer.CopyDataToDB(store_->Lock());
  }

  // {SheetName, SecKey} of the catalogue, in sheet-name order.
  Table Catalogue() {
    // Returns four columns: SheetName, SecKey, PriKey and FileName, which the tests index as 0 to
    // 3.
    return Rows(store_->Lock(), "SELECT SheetName, SecKey, PriKey, FileName FROM VOLUME ORDER BY SheetName");
  }

  Table Data(const std::string& key) {
    return Rows(store_->Lock(), "SELECT * FROM " + Lib::QuoteIdentifier(key) + " ORDER BY rowid");
  }

  Table Columns(const std::string& key) {
    return Rows(store_->Lock(), "SELECT name, type FROM pragma_table_info(" + Lib::QuoteText(key) + ")");
  }

  store_test::ScopedTempDir tmp_;
  std::shared_ptr<Editor::EditorSQL> store_;
};

TEST_F(EditorXlsxTest, ImportsEverySheetWithKeysTypesAndRows) {
  // Sales has a short row 2, no rows 3 and 4, and a row 5 with one cell too many. Costs uses
  // styles 1 and 2, whose built-in formats 9 and 3 are the percent and thousands-separator
  // formats.
  std::string path = Write("report.xlsx",
                           {{"Sales", xlsx_fixture::Row(1, {"A", "B", "C", "D"}) + xlsx_fixture::Row(2, {"12", "abc"}) +
                                          xlsx_fixture::Row(5, {"x", "y", "z", "w", "beyond"})},
                            {"Costs",
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Share</t></is></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>Amount</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>0.5</v></c><c r=\"B2\" s=\"2\"><v>1234</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><v>0.25</v></c><c r=\"B3\"><v>7</v></c></row>"}},
                           {9, 3});
  ASSERT_TRUE(Import(path));

  Table catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), 2u);
  EXPECT_EQ(catalogue[0][0], "Costs");
  EXPECT_EQ(catalogue[1][0], "Sales");
  std::set<std::string> keys;
  for (const auto& row : catalogue) {
    EXPECT_EQ(row[3], "report");
    for (const std::string& key : {row[1], row[2]}) {
      // Every key is 36 characters long and starts with 'e'. Across the two sheets, all four
      // PriKey and SecKey values differ.
      EXPECT_EQ(key.size(), 36u);
      EXPECT_EQ(key[0], 'e');
      keys.insert(key);
    }
  }
  EXPECT_EQ(keys.size(), 4u);

  const std::string& sales = catalogue[1][1];
  // A is REAL because its first data value, 12, is numeric. B, C and D are TEXT, so absent cells
  // get an empty string in the text columns and NULL in the REAL column.
  EXPECT_EQ(Columns(sales), (Table{{"A", "REAL"}, {"B", "TEXT"}, {"C", "TEXT"}, {"D", "TEXT"}}));
  // Rows 3 and 4 are missing from the file; row 5's extra cell is dropped.
  EXPECT_EQ(
      Data(sales),
      (Table{{"12.0", "abc", "", ""}, {"<null>", "", "", ""}, {"<null>", "", "", ""}, {"<null>", "y", "z", "w"}}));
  // Shown as 50% and 1,234, the first data row makes both columns text.
  const std::string& costs = catalogue[0][1];
  // The second row has no style, so its 0.25 and 7 are stored as written, as text.
  EXPECT_EQ(Columns(costs), (Table{{"Share", "TEXT"}, {"Amount", "TEXT"}}));
  EXPECT_EQ(Data(costs), (Table{{"50%", "1,234"}, {"0.25", "7"}}));
}

// Shapes that Chinese users' workbooks often have: a NUL in a header, an
// empty shared-string value, Chinese numerals and a locale date id in the
// first data row.
TEST_F(EditorXlsxTest, ImportsChineseWorkbooksWhole) {
  // The header a_x0000_b is the OOXML escape for a NUL, which the import drops, leaving ab. Style
  // 1 uses custom format 164 and turns 12323 into Chinese numerals. Style 2 uses built-in id 31
  // and shows serial 44644 as a date. The empty shared-string cell and row 3's missing C cell both
  // become "".
  std::string path = Write("cn.xlsx",
                           {{"表一",
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>金额</t></is></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>a_x0000_b</t></is></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t>日期</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>12323</v></c><c r=\"B2\" t=\"s\"><v/></c>"
                             "<c r=\"C2\" s=\"2\"><v>44644</v></c></row>"
                             "<row r=\"3\"><c r=\"A3\"><v>5</v></c><c r=\"B3\"><v>6</v></c></row>"}},
                           {164, 31}, {{164, "[DBNum2][$-804]General"}});
  ASSERT_TRUE(Import(path));
  Table catalogue = Catalogue();
  ASSERT_EQ(catalogue.size(), 1u);
  const std::string& key = catalogue[0][1];
  EXPECT_EQ(Columns(key), (Table{{"金额", "TEXT"}, {"ab", "TEXT"}, {"日期", "TEXT"}}));
  EXPECT_EQ(Data(key), (Table{{"壹万贰仟叁佰贰拾叁", "", "2022年3月24日"}, {"5", "6", ""}}));
}

TEST_F(EditorXlsxTest, StopsAtTheFirstSheetThatCannotBeImported) {
  struct Case {
    const char* name;
    std::string second_sheet;
    std::string message;
  } cases[] = {
      {"empty", "", "Bad 没有检测到可用标头"},
      {"formatting only", "<row r=\"1\"><c r=\"A1\" s=\"1\"/></row>", "Bad 没有检测到可用标头"},
      {"header only", xlsx_fixture::Rows({{"h"}}), "Bad 没有检测到可用数据"},
      {"duplicate header", xlsx_fixture::Rows({{"h", "h"}, {"1", "2"}}), "duplicate column name: h"},
      {"sheet broken halfway", xlsx_fixture::Rows({{"n"}, {"1"}, {"2"}}) + "<row r=\"4\"><c></row>",
       "malformed sheet xl/worksheets/sheet2.xml: mismatched tag at line 2"},
  };
  // Each case starts from a fresh store and writes Good, a faulty Bad, then Later. The import
  // stops at Bad, keeps Good catalogued and never reaches Later.
  for (const Case& c : cases) {
    SetUp();
    std::string path = Write("b.xlsx",
                             {{"Good", xlsx_fixture::Rows({{"h"}, {"1"}})},
                              {"Bad", c.second_sheet},
                              {"Later", xlsx_fixture::Rows({{"h"}, {"1"}})}},
                             {2});
    auto st = Import(path);
    ASSERT_FALSE(st) << c.name;
    EXPECT_EQ(st.error().text, c.message) << c.name;
    Table catalogue = Catalogue();
    ASSERT_EQ(catalogue.size(), 1u) << c.name;
    EXPECT_EQ(catalogue[0][0], "Good");
    EXPECT_EQ(Data(catalogue[0][1]), (Table{{"1.0"}}));
    // A failed insert leaves its table behind, empty and uncatalogued.
    auto tables = Rows(store_->Lock(), "SELECT count(*) FROM sqlite_master WHERE type='table'");
    // 3 counts MEDIA, VOLUME and Good's table. Only the halfway-broken sheet gets as far as
    // creating a table of its own.
    EXPECT_EQ(tables[0][0], c.name == std::string("sheet broken halfway") ? "4" : "3") << c.name;
  }
}

TEST_F(EditorXlsxTest, OpenChecksTheExtensionAndNamesTheImport) {
  std::string sheet = xlsx_fixture::Rows({{"h"}, {"1"}});
  Editor::EditorXlsx importer;
  // A name is refused unless its last path part ends in .xlsx, and a backslash counts as a
  // separator as well.
  for (const char* bad : {"noext", "dir.xlsx/file", "dir.xlsx\\file", "a.xlsx.bak"})
    EXPECT_EQ(importer.Open(bad).error().text, "不是.xlsx格式文件") << bad;

  // junk.xlsx passes the extension check but is not a zip archive, so Open fails with a different
  // message.
  std::ofstream((tmp_.path() / "junk.xlsx").string()) << "no zip";
  auto junk = importer.Open((tmp_.path() / "junk.xlsx").string());
  ASSERT_FALSE(junk);
  EXPECT_NE(junk.error().text, "不是.xlsx格式文件");

  // Letter case does not count, in the check or in the name.
  Editor::EditorXlsx upper_case;
  ASSERT_TRUE(upper_case.Open(Write("REPORT.XLSX", {{"S", sheet}})));
  EXPECT_EQ(upper_case.name, "REPORT");
  // For a.Xlsx.xlsx, name drops both extension parts and leaves a, and kind is the lower-case
  // xlsx.
  ASSERT_TRUE(importer.Open(Write("a.Xlsx.xlsx", {{"S", sheet}})));
  EXPECT_EQ(importer.name, "a");
  EXPECT_EQ(importer.kind, "xlsx");
  ASSERT_TRUE(importer.CopyDataToDB(store_->Lock()));
  // The catalogue's FileName is the importer's name.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT FileName FROM VOLUME"), (Table{{"a"}}));
}

// ImportDataToDB as the page calls it, through the operation catalogue.
class NullRuntime : public Platform::ShellRuntime {
 public:
  // Dialogs answer with empty text or Ok and the window calls do nothing, so App can start without
  // a user interface.
  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions&) override { return ""; }
  Lib::Result<std::string> SaveFileDialog(const Platform::FileDialogOptions&) override { return ""; }
  Lib::Result<std::string> MessageDialog(const Platform::MessageDialogOptions&) override { return "Ok"; }
  void WindowFullscreen() override {}
  void WindowUnfullscreen() override {}
  void CloseWindow() override {}
  Lib::Status ClipboardSetText(const std::string&) override { return {}; }
  Lib::Status OpenWithDefaultApplication(const std::string&) override { return {}; }
  Platform::EventBus& Events() override { return events_; }

 private:
  Platform::EventBus events_;
};

TEST_F(EditorXlsxTest, ImportDataToDBFillsTheEditorStore) {
  NullRuntime runtime;
  app::App application;
  application.startup(&runtime);
  const auto& catalogue = app::OperationCatalogue::Instance();
  std::string good = Write("sales.xlsx", {{"S", xlsx_fixture::Rows({{"h"}, {"1"}})}});

  // The arguments are the path and a boolean. Success gives an empty string, while the import
  // failures below come back as a successful call whose text is Error: followed by the message.
  auto done = catalogue.Call(application, "ImportDataToDB", {good, false});
  ASSERT_TRUE(done) << done.error().text;
  EXPECT_EQ(*done, "");
  EXPECT_EQ(Rows(application.memsql()->Lock(), "SELECT FileName, SheetName FROM VOLUME"), (Table{{"sales", "S"}}));
  // The import fills memsql, and displaysql stays empty.
  EXPECT_TRUE(Rows(application.displaysql()->Lock(), "SELECT * FROM VOLUME").empty());

  EXPECT_EQ(*catalogue.Call(application, "ImportDataToDB", {good + ".csv", false}), "Error:不是.xlsx格式文件");
  std::string header_only = Write("h.xlsx", {{"Only", xlsx_fixture::Rows({{"h"}})}});
  EXPECT_EQ(*catalogue.Call(application, "ImportDataToDB", {header_only, false}), "Error:Only 没有检测到可用数据");
  // A call with only the path is refused by the catalogue itself, as a failed Result rather than
  // as an Error: text.
  EXPECT_FALSE(catalogue.Call(application, "ImportDataToDB", {good}));
  // The store's lock is free again after a failed import.
  EXPECT_TRUE(application.memsql()->TryLock().has_value());
}

}  // namespace
