#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"
#include "lib/sql_text.h"
#include "page_answer.h"
#include "store_test_support.h"

namespace {

using nlohmann::json;
using store_test::AddSheet;
using store_test::Rows;
using store_test::Table;

constexpr const char* kImport1 = "e1111111-1111-4111-8111-111111111111";
constexpr const char* kImport2 = "e2222222-2222-4222-8222-222222222222";
constexpr const char* kSheet1 = "e3333333-3333-4333-8333-333333333333";
constexpr const char* kSheet2 = "e4444444-4444-4444-8444-444444444444";

// An App after start-up whose editor store holds one workbook "sales" of
// two sheets, each under an import key of its own. Operations are called
// through the catalogue, so arguments and results cross as JSON.
class DataOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.startup(&runtime_);
    ASSERT_FALSE(app_.StartupError());
    auto db = app_.memsql()->Lock();
    AddSheet(db, kImport1, kSheet1, {"Region", "Amount", R"(odd "name])"}, {"TEXT", "REAL", "TEXT"},
             {{"north", "12.5", "x"}, {"south", "", "y"}, {"east", "3", "z"}}, "sales", "Q1");
    AddSheet(db, kImport2, kSheet2, {"Region"}, {"TEXT"}, {}, "sales", "Q2");
  }

  json Call(const std::string& name, const json& args) {
    auto result = app::OperationCatalogue::Instance().Call(app_, name, args);
    EXPECT_TRUE(result) << result.error().text;
    return result ? *result : json();
  }

  testing_support::FakeShellRuntime runtime_;
  app::App app_;
};

TEST_F(DataOperationsTest, GetVOLUMEListsImportsSheetsAndFields) {
  EXPECT_EQ(Call("GetVOLUME", {""}), (json{{"Error", ""}, {kImport1, "sales"}, {kImport2, "sales"}}));
  EXPECT_EQ(Call("GetVOLUME", {kImport1}), (json{{"Error", ""}, {kSheet1, "Q1"}}));
  EXPECT_EQ(Call("GetVOLUME", {kSheet1}), (json{{"Error", ""},
                                                {"Region", "Region TEXT"},
                                                {"Amount", "Amount REAL"},
                                                {R"(odd "name])", R"(odd "name] TEXT)"}}));
  EXPECT_EQ(Call("GetVOLUME", {"no such key"}), (json{{"Error", ""}}));

  ASSERT_TRUE(app_.memsql()->Clear());
  EXPECT_EQ(Call("GetVOLUME", {""}), (json{{"Error", ""}}));
}

TEST_F(DataOperationsTest, DeleteVOLUMERemovesAnImport) {
  const Table before = store_test::Content(app_.memsql()->Lock());
  EXPECT_EQ(Call("DeleteVOLUME", {"no such key"}), "");
  EXPECT_EQ(store_test::Content(app_.memsql()->Lock()), before);

  EXPECT_EQ(Call("DeleteVOLUME", {kImport1}), "");
  EXPECT_EQ(store_test::Tables(app_.memsql()->Lock()), (Table{{"MEDIA"}, {"VOLUME"}, {kSheet2}}));
  EXPECT_EQ(Call("GetVOLUME", {""}), (json{{"Error", ""}, {kImport2, "sales"}}));
}

TEST_F(DataOperationsTest, DeleteVOLUMEGetsPastASheetTableThatIsGone) {
  store_test::Exec(app_.memsql()->Lock(), "DROP TABLE " + Lib::QuoteIdentifier(kSheet2));
  EXPECT_EQ(Call("DeleteVOLUME", {kImport2}), "");
  EXPECT_EQ(Call("GetVOLUME", {""}), (json{{"Error", ""}, {kImport1, "sales"}}));
}

TEST_F(DataOperationsTest, QueryBySheetAndFieldReadsColumnsInRowOrder) {
  EXPECT_EQ(Call("QueryBySheetAndField", {kSheet1, {"Amount"}, false}),
            (json{{"error", ""}, {"data", {{12.5}, {nullptr}, {3.0}}}}));
  EXPECT_EQ(Call("QueryBySheetAndField", {kSheet1, {R"(odd "name])", "Region", R"(odd "name])"}, false}),
            (json{{"error", ""}, {"data", {{"x", "north", "x"}, {"y", "south", "y"}, {"z", "east", "z"}}}}));
  // An empty sheet table has no rows: data is null, not an empty list.
  EXPECT_EQ(Call("QueryBySheetAndField", {kSheet2, {"Region"}, false}), (json{{"error", ""}, {"data", nullptr}}));
}

TEST_F(DataOperationsTest, QueryBySheetAndFieldErrors) {
  struct Case {
    json args;
    const char* error;
  } cases[] = {
      {{kSheet1, json::array(), false}, "field_key empty"},
      {{kSheet1, {"Missing"}, false}, "no such column: Missing"},
      {{"enosuchtable", {"Region"}, false}, "no such table: enosuchtable"},
      {{R"(x" FROM VOLUME --)", {"PriKey"}, false}, R"(no such table: x" FROM VOLUME --)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(Call("QueryBySheetAndField", c.args), (json{{"error", c.error}, {"data", nullptr}}));
  }
}

TEST_F(DataOperationsTest, QueryBySheetAndFieldChoosesTheStore) {
  AddSheet(app_.displaysql()->Lock(), "edisplayimport", "edisplaysheet", {"Shown"}, {"TEXT"}, {{"on screen"}});
  EXPECT_EQ(Call("QueryBySheetAndField", {"edisplaysheet", {"Shown"}, true}),
            (json{{"error", ""}, {"data", {{"on screen"}}}}));
  EXPECT_EQ(Call("QueryBySheetAndField", {"edisplaysheet", {"Shown"}, false})["error"], "no such table: edisplaysheet");
  EXPECT_EQ(Call("QueryBySheetAndField", {kSheet1, {"Region"}, true})["error"],
            std::string("no such table: ") + kSheet1);
}

TEST_F(DataOperationsTest, StoreCatalogueReadsForTheRemoteServer) {
  auto store = app_.memsql();
  auto catalogue = store->GetVOLUME();
  ASSERT_TRUE(catalogue) << catalogue.error().text;
  EXPECT_EQ(
      json(*catalogue),
      (json{{kImport1, {{{"PriKey", kImport1}, {"FileName", "sales"}, {"SecKey", kSheet1}, {"SheetName", "Q1"}}}},
            {kImport2, {{{"PriKey", kImport2}, {"FileName", "sales"}, {"SecKey", kSheet2}, {"SheetName", "Q2"}}}}}));

  using Sheets = std::map<std::string, std::string>;
  EXPECT_EQ(store->GetVOLUMEInfoByKey(kSheet2).value(), (Sheets{{kSheet2, "Q2"}}));
  EXPECT_EQ(store->GetVOLUMEInfoByKey(kImport1).value(), (Sheets{{kSheet1, "Q1"}}));
  EXPECT_EQ(store->GetVOLUMEInfoByKey("' OR '1'='1").value(), Sheets{});

  auto empty = app_.displaysql()->GetVOLUME();
  ASSERT_TRUE(empty);
  EXPECT_EQ(json(*empty), json::object());
}

TEST(DataOperationsDegradedTest, MissingStoresAreReportedNotFollowed) {
  app::AppFactories factories = app::AppFactories::Defaults();
  factories.new_store = []() -> Lib::Result<std::shared_ptr<Editor::EditorSQL>> { return Lib::Fail("no memory"); };
  testing_support::FakeShellRuntime runtime;
  app::App app(factories);
  app.startup(&runtime);
  EXPECT_EQ(testing_support::PageAnswer(app, "GetVOLUME", {""}), json({{"Error", app::kNoStore}}));
  EXPECT_EQ(testing_support::PageAnswer(app, "DeleteVOLUME", {"x"}), app::kNoStore);
  EXPECT_EQ(testing_support::PageAnswer(app, "QueryBySheetAndField", {"x", {"y"}, true})["error"], app::kNoStore);
}

}  // namespace
