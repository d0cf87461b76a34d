// "/qovpost" and "/ai" over real HTTP: every answer text, the store changes
// and the events, field order rules and multipart handling.
#include <filesystem>
#include <fstream>

#include "app/remote_form.h"
#include "lib/sql_text.h"
#include "remote_test_support.h"
#include "store_test_support.h"
#include "xlsx_fixture.h"

namespace {

using nlohmann::json;
using remote_test::Event;
using store_test::Rows;
using store_test::Table;

constexpr const char* kImport = "e1111111-1111-4111-8111-111111111111";
constexpr const char* kSheet = "e3333333-3333-4333-8333-333333333333";
constexpr const char* kTextSheet = "e4444444-4444-4444-8444-444444444444";
const std::string kComponent = "abcdefghijklmnopqrstu";  // 21 characters

// Fixture for the two post routes: logs in once per test and puts two sheets under the same import
// key into the display store. kSheet has a TEXT and a REAL column and one row ("old", 1);
// kTextSheet has two TEXT columns and no rows.
class PostHandlersTest : public remote_test::RemoteServerTest {
 protected:
  void SetUp() override {
    RemoteServerTest::SetUp();
    // /qovpost only runs its handler for a request carrying this cookie; without it the guard
    // answers 307 to "/" (see the route table test).
    cookie_ = LoginCookie();
    auto db = app_.displaysql()->Lock();
    store_test::AddSheet(db, kImport, kSheet, {"Name", "Value"}, {"TEXT", "REAL"}, {{"old", "1"}}, "book", "S1");
    store_test::AddSheet(db, kImport, kTextSheet, {"A", "B"}, {"TEXT", "TEXT"}, {}, "book", "S2");
  }

  // Sends the items as a multipart body with the login cookie; query lets a test add query-string
  // fields to compete with the multipart ones.
  httplib::Result Qovpost(const httplib::MultipartFormDataItems& items, const std::string& query = "") {
    return Client().Post("/qovpost" + query, {{"Cookie", "QOV=" + cookie_}}, items);
  }
  // Returns "no answer" when the request failed, so the caller's comparison fails instead of
  // dereferencing an empty result.
  std::string QovpostText(const httplib::MultipartFormDataItems& items) {
    auto res = Qovpost(items);
    EXPECT_TRUE(res);
    if (!res) return "no answer";
    EXPECT_EQ(res->status, 200);
    return res->body;
  }
  // /ai is authenticated by the token header, not by the cookie.
  std::string Ai(const httplib::MultipartFormDataItems& items) {
    auto res = Client().Post("/ai", {{"token", app_.RequestGetRemoteToken().value()}}, items);
    EXPECT_TRUE(res);
    if (!res) return "no answer";
    EXPECT_EQ(res->status, 200);
    return res->body;
  }
  // Reads the sheet's table in rowid order, so appended rows show after older ones; the key is
  // quoted because keys contain '-'.
  Table Sheet(const char* key) {
    return Rows(app_.displaysql()->Lock(), "SELECT * FROM " + Lib::QuoteIdentifier(key) + " ORDER BY rowid");
  }

  std::string cookie_;
};

// With valid credentials the guards let the request through, and the method check then answers 405
// with an empty body.
TEST_F(PostHandlersTest, OnlyPostPassesTheCommonStart) {
  auto qov = Client().Get("/qovpost", {{"Cookie", "QOV=" + cookie_}});
  auto ai = Client().Get("/ai", {{"token", app_.RequestGetRemoteToken().value()}});
  ASSERT_TRUE(qov && ai);
  EXPECT_EQ(qov->status, 405);
  EXPECT_EQ(ai->status, 405);
  EXPECT_TRUE(qov->body.empty() && ai->body.empty());
}

TEST_F(PostHandlersTest, QovpostTypes) {
  // Type names match exactly, case included: "file" is unknown while "File" is handled further on.
  EXPECT_EQ(QovpostText({{"type", "", "", ""}}), "未知操作,程序不支持。");
  EXPECT_EQ(QovpostText({{"type", "file", "", ""}}), "未知操作,程序不支持。");
  // Until the program emits components data the answer is empty; afterwards it is the last emitted
  // text, returned unchanged.
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetComponent", "", ""}}), "");
  app_.UIEmitComponentsData({R"([{"id":"p1"}])"});
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetComponent", "", ""}}), R"([{"id":"p1"}])");

  // Sheets are grouped under their import key; each entry lists PriKey, FileName, SecKey and
  // SheetName, S1 before S2 as they were added.
  json volume = json::parse(QovpostText({{"type", "PostTypeDisplayGetVolume", "", ""}}));
  EXPECT_EQ(volume,
            (json{{kImport,
                   {{{"PriKey", kImport}, {"FileName", "book"}, {"SecKey", kSheet}, {"SheetName", "S1"}},
                    {{"PriKey", kImport}, {"FileName", "book"}, {"SecKey", kTextSheet}, {"SheetName", "S2"}}}}}));
  // Read-only types emit no events.
  EXPECT_TRUE(Events().empty());
}

TEST_F(PostHandlersTest, StaleComponentsAreThoseThePageLastSent) {
  // Before any emission the answer is "[]"; afterwards it is whatever was last emitted, including
  // a return to "[]".
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetStale", "", ""}}), "[]");
  runtime_.Events().Emit("UIEmitStaleComponents", {R"([{"id":"c1","page":0}])"});
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetStale", "", ""}}), R"([{"id":"c1","page":0}])");
  runtime_.Events().Emit("UIEmitStaleComponents", {"[]"});
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetStale", "", ""}}), "[]");
}

TEST_F(PostHandlersTest, EmptyDisplayStoreListsNoSheets) {
  ASSERT_TRUE(app_.displaysql()->Clear());
  // With no sheets the answer is an empty JSON object, not an empty string.
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetVolume", "", ""}}), "{}");
}

// A Component post is accepted only when its key is "qov" followed by the id of a component in the
// last emitted snapshot, at any depth of nesting.
TEST_F(PostHandlersTest, ComponentContentIsSentAsAnEvent) {
  std::string key = "qov" + kComponent;
  auto send = [&](const std::string& event) {
    return QovpostText({{"type", "Component", "", ""},
                        {"key", event, "", ""},
                        {"data", R"(["new text"])", "", ""},
                        {"comtype", "KaList", "", ""}});
  };
  // Before the program has shown a view no component is known.
  EXPECT_EQ(send(key), "组件不存在");
  // The shown view: a label, and a group whose member takes content too.
  const std::string member = "membermembermembermem";
  // One page, "page1", holding the component kComponent and a group whose one member is member;
  // every component id is 21 characters.
  std::string snapshot = json::array({{{"id", "page1"},
                                       {"components",
                                        {{{"id", kComponent}, {"components", json::array()}},
                                         {{"id", "groupgroupgroupgroupg"}, {"components", {{{"id", member}}}}}}}}})
                             .dump();
  app_.UIEmitComponentsData({snapshot});
  // A known key without a data field is refused and emits nothing.
  EXPECT_EQ(QovpostText({{"type", "Component", "", ""}, {"key", key, "", ""}, {"comtype", "KaList", "", ""}}),
            "请求应当包含data的内容");
  // Names other than "qov" and a shown component's id reach no listener.
  for (const std::string& other : {std::string("UIEmitComponentsData"), std::string("UIEmitSheetData"), kComponent,
                                   "qov" + std::string(21, 'z'), std::string("qovpage1"), key + "x"})
    EXPECT_EQ(send(other), "组件不存在") << other;
  EXPECT_TRUE(Events().empty());
  // Refused posts leave the stored snapshot exactly as emitted.
  EXPECT_EQ(app_.Fields().displaycompo, snapshot);

  EXPECT_EQ(send(key), "ok");
  EXPECT_EQ(send("qov" + member), "ok");
  // Each accepted post emits one event named by the key, carrying a one-element array of key, data
  // (still a string) and comtype.
  EXPECT_EQ(Events(),
            (std::vector<Event>{
                {key, json::array({{{"key", key}, {"data", R"(["new text"])"}, {"comtype", "KaList"}}})},
                {"qov" + member,
                 json::array({{{"key", "qov" + member}, {"data", R"(["new text"])"}, {"comtype", "KaList"}}})}}));
}

TEST_F(PostHandlersTest, MediaUploadStoresAndReplacesOneRow) {
  // Without a File part the answer is the multipart reader's missing-file text.
  EXPECT_EQ(QovpostText({{"type", "File", "", ""}, {"viewid", "V", "", ""}, {"compid", "C", "", ""}}),
            "http: no such file");
  // The answer is viewid + "QOV" + compid + "." + file name. The part holds a NUL byte, kept by
  // the explicit length of 8.
  EXPECT_EQ(QovpostText({{"type", "File", "", ""},
                         {"viewid", "V", "", ""},
                         {"compid", "C", "", ""},
                         {"File", std::string("\x89PNG\0one", 8), "a.png", "image/png"}}),
            "VQOVC.a.png");
  // Only the base name of a Windows path is kept, so this names the same row as the first upload
  // and replaces its data.
  EXPECT_EQ(QovpostText({{"type", "File", "", ""},
                         {"viewid", "V", "", ""},
                         {"compid", "C", "", ""},
                         {"File", "two", "C:\\pictures\\a.png", "image/png"}}),
            "VQOVC.a.png");
  EXPECT_EQ(Rows(app_.displaysql()->Lock(), "SELECT * FROM MEDIA"), (Table{{"V", "C", "a.png", "two"}}));
  // No compid gives "VQOV.b.png", and "../" is dropped from the name.
  EXPECT_EQ(QovpostText({{"type", "File", "", ""}, {"viewid", "V", "", ""}, {"File", "x", "../b.png", ""}}),
            "VQOV.b.png");
  EXPECT_TRUE(Events().empty());
}

// The probe is created only to learn the spill folder and is removed at once, so the folder's
// emptiness at the end says something.
TEST_F(PostHandlersTest, LargeFilePartSpillsAndLeavesNothingBehind) {
  auto probe = app::NewUploadFile("");
  ASSERT_TRUE(probe);
  auto folder = std::filesystem::path(*probe).parent_path();
  std::filesystem::remove(*probe);

  // One byte past the in-memory limit would do; the part must go to a spill file. Setting byte 7
  // to 'a' makes the first eight bytes "zzzzzzza", so the substr check catches reordered data.
  std::string big(app::kFormMemoryBytes + 12345, 'z');
  big[7] = 'a';
  EXPECT_EQ(
      QovpostText(
          {{"type", "File", "", ""}, {"viewid", "V", "", ""}, {"compid", "C", "", ""}, {"File", big, "big.bin", ""}}),
      "VQOVC.big.bin");
  auto stored = Rows(app_.displaysql()->Lock(), "SELECT length(Data), substr(Data, 1, 8) FROM MEDIA");
  EXPECT_EQ(stored, (Table{{std::to_string(big.size()), big.substr(0, 8)}}));
  // The spill file must be deleted once the part has been stored.
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "a spill file was left in " << folder;
}

TEST_F(PostHandlersTest, FieldOrderAndMalformedBodies) {
  // A query value comes before a multipart value of the same name.
  auto res = Qovpost({{"type", "Component", "", ""}, {"data", "[1]", "", ""}, {"key", "k", "", ""}}, "?type=nope");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->body, "未知操作,程序不支持。");
  // Of a repeated field the first value counts.
  EXPECT_EQ(QovpostText({{"type", "PostTypeDisplayGetComponent", "", ""}, {"type", "Component", "", ""}}), "");
  // A URL-encoded body comes before the query.
  auto ai = Client().Post("/ai?key=" + kComponent + "&data=1", {{"token", app_.RequestGetRemoteToken().value()}},
                          "key=short", "application/x-www-form-urlencoded");
  ASSERT_TRUE(ai);
  EXPECT_EQ(ai->body, "未知操作，程序未支持。");

  // Each case is a raw body with its Content-Type. Failures still answer 200, with the parser's
  // error as the text.
  struct Case {
    const char* content_type;
    const char* body;
    const char* answer;
  } cases[] = {
      {"multipart/form-data; boundary=xyz", "this is not multipart", "multipart: malformed body"},
      {"multipart/form-data", "--xyz\r\n", "multipart: malformed body"},
      {"text/plain; note=multipart/form-data", "x", "request Content-Type isn't multipart/form-data"},
  };
  for (const auto& c : cases) {
    auto r = Client().Post("/qovpost", {{"Cookie", "QOV=" + cookie_}}, c.body, c.content_type);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << c.content_type;
    EXPECT_EQ(r->body, c.answer) << c.content_type;
  }
  EXPECT_TRUE(Events().empty());
}

TEST_F(PostHandlersTest, AiComponentKeys) {
  // A missing key gets the key-configuration answer before data is looked at.
  EXPECT_EQ(Ai({{"data", "1", "", ""}}), "请正确配置key字段");
  // A 20-character key is an unknown operation; kComponent's 21 characters are accepted without
  // any snapshot being emitted.
  EXPECT_EQ(Ai({{"key", kComponent.substr(1), "", ""}, {"data", "1", "", ""}}), "未知操作，程序未支持。");
  EXPECT_EQ(Ai({{"key", kComponent, "", ""}}), "请求应当包含data的内容");
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Ai({{"key", kComponent, "", ""}, {"data", "42", "", ""}}), "ok");
  std::string name = "qov" + kComponent;
  // The event name, and the key inside it, gain the "qov" prefix. Unlike /qovpost, no comtype is
  // carried.
  EXPECT_EQ(Events(), (std::vector<Event>{{name, json::array({{{"key", name}, {"data", "42"}}})}}));
}

TEST_F(PostHandlersTest, AiSheetPushes) {
  EXPECT_EQ(Ai({{"key", kSheet, "", ""}}), "请求应当包含data的内容");
  // Data is a JSON array of rows appended after the existing row. The REAL column reads 1 back as
  // "1.0".
  EXPECT_EQ(Ai({{"key", kSheet, "", ""}, {"data", R"([["a", 1], ["b", 2.5]])", "", ""}}), "ok");
  EXPECT_EQ(Sheet(kSheet), (Table{{"old", "1.0"}, {"a", "1.0"}, {"b", "2.5"}}));
  EXPECT_EQ(Ai({{"key", kTextSheet, "", ""}, {"data", R"([[3, -0.5], [true, "x"]])", "", ""}}), "ok");
  // In TEXT columns numbers are written with eight decimals, and true ends up as an empty string.
  EXPECT_EQ(Sheet(kTextSheet), (Table{{"3.00000000", "-0.50000000"}, {"", "x"}}));
  // Each successful push emits UIEmitSheetData holding one object that maps the sheet key to
  // "UpdateFromDev".
  EXPECT_EQ(Events(), (std::vector<Event>{{"UIEmitSheetData", json::array({{{kSheet, "UpdateFromDev"}}})},
                                          {"UIEmitSheetData", json::array({{{kTextSheet, "UpdateFromDev"}}})}}));

  // A failing push changes nothing and tells nobody.
  std::string wrong_width = Ai({{"key", kSheet, "", ""}, {"data", R"([["only one"]])", "", ""}});
  EXPECT_NE(wrong_width, "ok");
  std::string unknown = Ai({{"key", "e9999999-9999-4999-8999-999999999999", "", ""}, {"data", "[]", "", ""}});
  EXPECT_NE(unknown, "ok");
  EXPECT_EQ(Sheet(kSheet).size(), 3u);
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(PostHandlersTest, AiReplaceReadsTrueOnlyForTrueInAnyCase) {
  struct Case {
    std::string replace;
    bool replaces;
  } cases[] = {{"TRUE", true}, {"true", true}, {"True", true},  {"1", false},
               {"yes", false}, {"", false},    {"true ", false}};
  for (const auto& c : cases) {
    // TRUE, true and True each reset the table to the one pushed row. From "1" on, each push
    // appends, so the table holds more than one row.
    ASSERT_EQ(Ai({{"key", kSheet, "", ""}, {"replace", c.replace, "", ""}, {"data", R"([["n", 0]])", "", ""}}), "ok");
    auto rows = Sheet(kSheet);
    if (c.replaces) {
      EXPECT_EQ(rows, (Table{{"n", "0.0"}})) << "replace=" << c.replace;
    } else {
      EXPECT_GT(rows.size(), 1u) << "replace=" << c.replace;
    }
  }
}

// The bytes of a workbook of the given sheets.
std::string Workbook(const std::vector<xlsx_fixture::Sheet>& sheets) {
  store_test::ScopedTempDir dir;
  xlsx_fixture::Book book;
  book.sheets = sheets;
  std::string path = (dir.path() / "book.xlsx").string();
  EXPECT_TRUE(xlsx_fixture::Write(path, book));
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(PostHandlersTest, SheetUploadRefusals) {
  std::string book = Workbook({{"S1", xlsx_fixture::Rows({{"Name", "Value"}, {"x", "2"}})}});
  auto upload = [&](const std::string& key, const std::string& name) {
    return QovpostText({{"type", "Sheet", "", ""}, {"key", key, "", ""}, {"File", book, name, ""}});
  };
  // The sheet route reports a missing File part with the same text as the media route.
  EXPECT_EQ(QovpostText({{"type", "Sheet", "", ""}, {"key", kSheet, "", ""}}), "http: no such file");
  // An empty key is refused before the file is looked at; only the .xlsx extension is accepted
  // after that.
  EXPECT_EQ(upload("", "book.xlsx"), "数据表KEY不能为空");
  EXPECT_EQ(upload(kSheet, "data.csv"), "不是.xlsx格式文件");
  // Bytes that are not a workbook fail, and the sheet keeps its one old row with no event.
  EXPECT_NE(QovpostText({{"type", "Sheet", "", ""}, {"key", kSheet, "", ""}, {"File", "not a zip", "b.xlsx", ""}}),
            "ok");
  EXPECT_EQ(Sheet(kSheet), (Table{{"old", "1.0"}}));
  EXPECT_TRUE(Events().empty());
}

// The probe only locates the folder uploaded copies are written to; it is removed so the final
// emptiness check means something.
TEST_F(PostHandlersTest, SheetUploadRefillsTheSelectedTables) {
  auto probe = app::NewUploadFile("");
  ASSERT_TRUE(probe);
  auto folder = std::filesystem::path(*probe).parent_path();
  std::filesystem::remove(*probe);

  // Keyed by one sheet, the upload fills that table even though the workbook's only sheet has
  // another name, and "Upload.XLSX" passes the extension check regardless of case. The header row
  // is not stored, and replace drops the old row.
  std::string one = Workbook({{"Whatever", xlsx_fixture::Rows({{"Name", "Value"}, {"x", "2"}, {"y", "3.5"}})}});
  EXPECT_EQ(QovpostText({{"type", "Sheet", "", ""},
                         {"key", kSheet, "", ""},
                         {"replace", "true", "", ""},
                         {"File", one, "Upload.XLSX", ""}}),
            "ok");
  EXPECT_EQ(Sheet(kSheet), (Table{{"x", "2.0"}, {"y", "3.5"}}));

  // Keyed by the import, both tables are selected and filled from the workbook sheets S1 and S2.
  // replace=false appends to kSheet; kTextSheet was empty.
  std::string both = Workbook({{"S1", xlsx_fixture::Rows({{"Name", "Value"}, {"z", "9"}})},
                               {"S2", xlsx_fixture::Rows({{"A", "B"}, {"p", "q"}})}});
  EXPECT_EQ(QovpostText({{"type", "Sheet", "", ""},
                         {"key", kImport, "", ""},
                         {"replace", "false", "", ""},
                         {"File", both, "both.xlsx", ""}}),
            "ok");
  EXPECT_EQ(Sheet(kSheet), (Table{{"x", "2.0"}, {"y", "3.5"}, {"z", "9.0"}}));
  EXPECT_EQ(Sheet(kTextSheet), (Table{{"p", "q"}}));

  // A key that selects no table still answers "ok" and emits an empty object.
  EXPECT_EQ(QovpostText({{"type", "Sheet", "", ""},
                         {"key", "e0000000-0000-4000-8000-000000000000", "", ""},
                         {"File", one, "upload.xlsx", ""}}),
            "ok");
  // Each upload emits one event mapping every refilled table key to its own sheet name ("S1" even
  // though the workbook's sheet was "Whatever").
  EXPECT_EQ(Events(), (std::vector<Event>{
                          {"UIEmitSheetData", json::array({{{kSheet, "S1"}}})},
                          {"UIEmitSheetData", json::array({{{kSheet, "S1"}, {kTextSheet, "S2"}}})},
                          {"UIEmitSheetData", json::array({json::object()})},
                      }));
  // The uploaded copy must be deleted after it is read.
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << "an uploaded copy was left in " << folder;
}

}  // namespace
