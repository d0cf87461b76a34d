/*
 * Checks merging an uploaded workbook into sheets already imported into a display store, through
 * EditorXlsx::UpdateDataToDB. SetUp imports a two-sheet workbook with CopyDataToDB and reads each
 * sheet's table key and import key from VOLUME. A test then writes an upload and picks targets, a
 * map from table key to sheet name, either through GetVOLUMEInfoByKey or by hand. It calls Merge
 * with replace true to overwrite or false to append. Merge also checks, whatever the outcome, that
 * UpdateDataToDB released the store's lock and left no transaction open.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>

#include "editor/editor_xlsx.h"
#include "lib/sql_text.h"
#include "store_test_support.h"
#include "xlsx_fixture.h"

namespace {

using store_test::Rows;
using Table = std::vector<std::vector<std::string>>;

// A display store holding two imported sheets, People (Name TEXT, Age REAL)
// and Cities (City TEXT), then merges of uploaded workbooks into it.
class EditorXlsxMergeTest : public ::testing::Test {
 protected:
  // Builds a fresh store and imports first.xlsx into it. Tests call SetUp again mid-test to reset
  // store_, keys_ and import_keys_ to this state.
  void SetUp() override {
    auto store = Editor::NewSQL();
    ASSERT_TRUE(store) << store.error().text;
    store_ = *store;
    std::string path = Write("first.xlsx", {{"People", xlsx_fixture::Rows({{"Name", "Age"}, {"Ann", "30"}})},
                                            {"Cities", xlsx_fixture::Rows({{"City"}, {"Oslo"}})}});
    Editor::EditorXlsx importer;
    ASSERT_TRUE(importer.Open(path));
    auto db = store_->Lock();
    ASSERT_TRUE(importer.CopyDataToDB(db));
    // SecKey names the sheet's own table, which Data reads. PriKey is the key that Target looks
    // targets up by.
    for (const auto& row : Rows(db, "SELECT SheetName, SecKey, PriKey FROM VOLUME")) {
      keys_[row[0]] = row[1];
      import_keys_[row[0]] = row[2];
    }
  }

  std::string Write(const std::string& file, const std::vector<xlsx_fixture::Sheet>& sheets) {
    xlsx_fixture::Book book;
    book.sheets = sheets;
    std::string path = (tmp_.path() / file).string();
    EXPECT_TRUE(xlsx_fixture::Write(path, book));
    return path;
  }

  Lib::Status Merge(const std::vector<xlsx_fixture::Sheet>& sheets, const std::map<std::string, std::string>& targets,
                    bool replace) {
    Editor::EditorXlsx importer;
    // An upload that cannot be opened returns at once, and the lock checks below are skipped.
    if (auto st = importer.Open(Write("upload.xlsx", sheets)); !st) return st;
    auto st = importer.UpdateDataToDB(targets, *store_, replace);
    // A successful TryLock shows that UpdateDataToDB let go of the lock. A nonzero
    // sqlite3_get_autocommit shows that no transaction was left open, after failure as well as
    // success.
    auto idle = store_->TryLock();
    EXPECT_TRUE(idle.has_value()) << "lock left held";
    if (idle) {
      EXPECT_TRUE(sqlite3_get_autocommit(*idle)) << "transaction left open";
    }
    return st;
  }

  Table Data(const std::string& sheet) {
    // Ordering by rowid shows appended rows after the existing ones.
    return Rows(store_->Lock(), "SELECT * FROM " + Lib::QuoteIdentifier(keys_[sheet]) + " ORDER BY rowid");
  }
  // The targets an upload naming the sheet's import key selects.
  std::map<std::string, std::string> Target(const std::string& sheet) {
    // The result maps each sheet table key to its sheet name, the same shape as the map built by
    // hand in SeveralTargetsTakeTheirSheetsByName. On failure an empty map keeps the test running.
    auto targets = store_->GetVOLUMEInfoByKey(import_keys_[sheet]);
    EXPECT_TRUE(targets);
    return targets ? *targets : std::map<std::string, std::string>{};
  }

  store_test::ScopedTempDir tmp_;
  std::shared_ptr<Editor::EditorSQL> store_;
  std::map<std::string, std::string> keys_;         // sheet name -> sheet key
  std::map<std::string, std::string> import_keys_;  // sheet name -> import key
};

TEST_F(EditorXlsxMergeTest, OneTargetTakesTheFirstSheetAndReplacesOrAppends) {
  // With one target, the first sheet is used whatever its name, and the later sheet named People
  // is ignored. Row 2's third cell is dropped, and row 3's missing Age becomes NULL. The absent
  // row 4 becomes an empty Name with a NULL Age, and 'x' in the REAL column becomes NULL.
  std::vector<xlsx_fixture::Sheet> upload = {
      {"Whatever", xlsx_fixture::Row(1, {"Name", "Age"}) + xlsx_fixture::Row(2, {"Bob", "41", "extra"}) +
                       xlsx_fixture::Row(3, {"Cy"}) + xlsx_fixture::Row(5, {"Di", "x"})},
      {"People", xlsx_fixture::Rows({{"Name", "Age"}, {"never", "1"}})}};
  // Because Age is REAL, 41 is read back as 41.0.
  const Table uploaded = {{"Bob", "41.0"}, {"Cy", "<null>"}, {"", "<null>"}, {"Di", "<null>"}};
  ASSERT_TRUE(Merge(upload, Target("People"), true));
  EXPECT_EQ(Data("People"), uploaded);

  // SetUp gives a fresh store, so the append run starts again from Ann's single row.
  SetUp();
  ASSERT_TRUE(Merge(upload, Target("People"), false));
  Table appended = {{"Ann", "30.0"}};
  appended.insert(appended.end(), uploaded.begin(), uploaded.end());
  EXPECT_EQ(Data("People"), appended);
  // Columns and catalogue stay as imported.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT name, type FROM pragma_table_info(" + Lib::QuoteText(keys_["People"]) + ")"),
            (Table{{"Name", "TEXT"}, {"Age", "REAL"}}));
  // The upload's file name never enters the catalogue: every VOLUME row still reads first.
  EXPECT_EQ(Rows(store_->Lock(), "SELECT FileName FROM VOLUME GROUP BY FileName"), (Table{{"first"}}));
}

TEST_F(EditorXlsxMergeTest, SeveralTargetsTakeTheirSheetsByName) {
  // With more than one target, each table takes the uploaded sheet whose name matches its value,
  // whatever the sheet order in the upload.
  std::map<std::string, std::string> both = {{keys_["People"], "People"}, {keys_["Cities"], "Cities"}};
  ASSERT_TRUE(Merge({{"Cities", xlsx_fixture::Rows({{"City"}, {"Rome"}})},
                     {"People", xlsx_fixture::Rows({{"Name", "Age"}, {"Eve", "5"}})}},
                    both, true));
  EXPECT_EQ(Data("People"), (Table{{"Eve", "5.0"}}));
  EXPECT_EQ(Data("Cities"), (Table{{"Rome"}}));
  // AgesMs has an entry for every sheet key that the merge wrote.
  auto ages = store_->UpdateTimes.AgesMs();
  EXPECT_TRUE(ages.contains(keys_["People"]) && ages.contains(keys_["Cities"])) << "both count as updated";

  // With two targets, a missing Cities sheet refuses the whole upload, and the message names that
  // sheet.
  auto missing = Merge({{"People", xlsx_fixture::Rows({{"Name", "Age"}})}}, both, true);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "表名 Cities 在工作簿中找不到");
}

TEST_F(EditorXlsxMergeTest, AHeaderInAnotherOrderIsMatchedByName) {
  // The upload's header Age, Name is mapped onto the table's Name, Age, and Hal's empty Age
  // becomes NULL.
  ASSERT_TRUE(
      Merge({{"S", xlsx_fixture::Rows({{"Age", "Name"}, {"52", "Gus"}, {"", "Hal"}})}}, Target("People"), false));
  EXPECT_EQ(Data("People"), (Table{{"Ann", "30.0"}, {"Gus", "52.0"}, {"Hal", "<null>"}}));
}

TEST_F(EditorXlsxMergeTest, RefusesUnfitWorkbooksAndChangesNothing) {
  struct Case {
    const char* name;
    std::vector<xlsx_fixture::Sheet> sheets;
    std::string message;
  } cases[] = {
      {"extra header cell",
       {{"S", xlsx_fixture::Rows({{"Name", "Age", "More"}, {"a", "1", "2"}})}},
       "数据字段数量和数据库表字段数量不一致"},
      {"misspelt column",
       {{"Upload", xlsx_fixture::Rows({{"Name", "Agee"}, {"a", "1"}})}},
       "Age 字段在表 Upload 中没有找到对应的列"},
      {"empty sheet", {{"Upload", ""}}, "Upload 没有检测到可用表头"},
      {"no sheet at all", {}, "工作簿中没有工作表"},
      {"sheet broken halfway",
       {{"S", xlsx_fixture::Rows({{"Name", "Age"}, {"a", "1"}, {"b", "2"}}) + "<row r=\"4\"><c></row>" +
                  xlsx_fixture::Row(5, {"d", "4"})}},
       "malformed sheet xl/worksheets/sheet1.xml: mismatched tag at line 2"},
  };
  // Each case runs in both modes. After every refusal, People still holds only Ann and no update
  // time is recorded, so nothing is applied in part. The halfway-broken sheet is refused even
  // though its first rows are well formed.
  for (bool replace : {true, false}) {
    for (const Case& c : cases) {
      auto st = Merge(c.sheets, Target("People"), replace);
      ASSERT_FALSE(st) << c.name;
      EXPECT_EQ(st.error().text, c.message) << c.name;
      EXPECT_EQ(Data("People"), (Table{{"Ann", "30.0"}})) << c.name << " replace=" << replace;
      EXPECT_TRUE(store_->UpdateTimes.AgesMs().empty()) << c.name << ": a refused upload updates nothing";
    }
  }
}

// An upload is read whole before the store's lock is taken, so a workbook
// that turns out broken is refused while another holder keeps the lock.
TEST_F(EditorXlsxMergeTest, TheWorkbookIsReadWithoutTheStoresLock) {
  Editor::EditorXlsx importer;
  ASSERT_TRUE(importer.Open(
      Write("upload.xlsx", {{"S", xlsx_fixture::Rows({{"Name", "Age"}, {"a", "1"}}) + "<row r=\"3\"><c></row>"}})));
  auto targets = Target("People");
  // held keeps the store's lock on this thread while UpdateDataToDB runs on another. Wrapping it
  // in std::optional lets reset() release it early.
  std::optional held = store_->Lock();
  auto merged = std::async(std::launch::async, [&] { return importer.UpdateDataToDB(targets, *store_, true); });
  // The 30 seconds is only an upper bound. If reading the workbook waited for the lock, the future
  // could not be ready while held still holds it.
  auto waited = merged.wait_for(std::chrono::seconds(30));
  // A future from std::async blocks in its destructor until its task ends, and merged is destroyed
  // before held. Releasing the lock before any ASSERT can return therefore avoids a deadlock.
  held.reset();
  ASSERT_EQ(waited, std::future_status::ready) << "reading the workbook waited for the store's lock";
  auto st = merged.get();
  ASSERT_FALSE(st);
  EXPECT_EQ(st.error().text, "malformed sheet xl/worksheets/sheet1.xml: mismatched tag at line 2");
  EXPECT_EQ(Data("People"), (Table{{"Ann", "30.0"}}));
}

TEST_F(EditorXlsxMergeTest, HeaderOnlyAndEdgeTargets) {
  std::vector<xlsx_fixture::Sheet> header_only = {{"S", xlsx_fixture::Rows({{"Name", "Age"}})}};
  // A header-only upload appends nothing, while in replace mode it empties the table.
  ASSERT_TRUE(Merge(header_only, Target("People"), false));
  EXPECT_EQ(Data("People"), (Table{{"Ann", "30.0"}}));
  ASSERT_TRUE(Merge(header_only, Target("People"), true));
  EXPECT_TRUE(Data("People").empty());

  // Empty targets succeed and write nothing.
  EXPECT_TRUE(Merge(header_only, {}, true));  // a key that selects nothing
  // A table key with no table is refused with a message that reports 0 columns found.
  auto no_table = Merge(header_only, {{"e-no-such-table", "People"}}, true);
  ASSERT_FALSE(no_table);
  EXPECT_EQ(no_table.error().text, "获取到数据库表字段数量：0");
}

}  // namespace
