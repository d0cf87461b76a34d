// Opening a damaged project or view code file: every changed byte gives a
// clean error, and the store, the key set and the shown information stay as
// they were. Also: no clear-text store image reaches the temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "core/project_file.h"
#include "core/view_code_file.h"
#include "fake_shell_runtime.h"
#include "protected_file_support.h"
#include "store_test_support.h"

namespace {

using nlohmann::json;
using testsupport::ReadFile;
using testsupport::SplitMessages;
using testsupport::WriteFile;

constexpr const char* kViewData = R"({"views":[{"id":"V"}]})";
constexpr const char* kDocInfo = R"({"author":"Ann","scale":1})";

class DamagedFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    app.startup(&shell);
    ASSERT_FALSE(app.StartupError());
    store_test::AddSheet(app.memsql()->Lock(), "e1111111-1111-4111-8111-111111111111",
                         "e3333333-3333-4333-8333-333333333333", {"Region"}, {"TEXT"}, {{"north"}}, "sales", "Q1");
  }

  json Call(const std::string& name, const json& args) {
    auto r = app::OperationCatalogue::Instance().Call(app, name, args);
    EXPECT_TRUE(r) << r.error().text;
    // What browser mode would send: it must serialise without replacement.
    if (r) {
      EXPECT_NO_THROW(r->dump());
    }
    return r ? *r : json();
  }

  // Runs `open` on every variant of `file` in which one byte differs, on
  // two threads (openings run concurrently from the bridge anyway). All
  // positions when DALVERO_EVERY_BYTE is set; otherwise every byte of the
  // message heads (length prefix and record kind), of the records that only
  // the seal protects, and of the seal, plus three bytes of every other
  // record, whose own checks (identity texts, keys, signatures) these are.
  void ForEachDamaged(const std::string& file, const std::set<std::size_t>& seal_only_messages,
                      const std::function<void(const std::filesystem::path&, std::size_t)>& open) {
    std::vector<std::size_t> positions;
    const auto spans = SplitMessages(file);
    const bool every_byte = std::getenv("DALVERO_EVERY_BYTE") != nullptr;
    for (std::size_t m = 0; m < spans.size(); ++m) {
      const auto [offset, size] = spans[m];
      const bool whole = every_byte || m + 1 == spans.size() || seal_only_messages.contains(m);
      for (std::size_t i = 0; i < size; ++i)
        if (whole || i < 4 || i == size / 2 || i + 1 == size) positions.push_back(offset + i);
    }
    std::atomic<std::size_t> next{0};
    auto work = [&](int worker) {
      const auto path = temp.path() / ("damaged-" + std::to_string(worker));
      for (std::size_t i = next++; i < positions.size(); i = next++) {
        std::string damaged = file;
        damaged[positions[i]] = static_cast<char>(damaged[positions[i]] ^ (i % 2 ? 0x01 : 0xA5));
        WriteFile(path, damaged);
        open(path, positions[i]);
      }
    };
    std::thread second(work, 1);
    work(0);
    second.join();
  }

  store_test::ScopedTempDir temp;
  testing_support::FakeShellRuntime shell;
  app::App app;
};

TEST_F(DamagedFilesTest, ADamagedProjectChangesNothing) {
  const std::string path = (temp.path() / "p.QOVE").string();
  ASSERT_EQ(Call("RequestSaveProject", {path, kViewData}), "保存完成");
  const std::string file = ReadFile(path);
  const auto store_before = store_test::Content(app.memsql()->Lock());
  const auto keys_before = app.key()->Snapshot();

  std::mutex report;
  // Server key, display key and view data: only the seal covers them.
  ForEachDamaged(file, {11, 12, 13}, [&](const std::filesystem::path& damaged, std::size_t at) {
    const json answer = Call("ReqestOpenProjectData", {damaged.string()});
    std::lock_guard lock(report);
    EXPECT_TRUE(answer.is_string() && answer.get<std::string>().starts_with("Error:")) << at << ": " << answer;
  });
  EXPECT_EQ(store_test::Content(app.memsql()->Lock()), store_before);
  EXPECT_EQ(app.key()->Snapshot(), keys_before);

  // The undamaged file still opens, and neither leaves a file behind.
  EXPECT_EQ(Call("ReqestOpenProjectData", {path}), kViewData);
  EXPECT_NE(app.key()->Snapshot(), keys_before);
  for (const auto& name : temp.Files()) EXPECT_TRUE(name.ends_with(".QOVE") || name.starts_with("damaged-")) << name;
}

TEST_F(DamagedFilesTest, ADamagedViewCodeChangesNothing) {
  const std::string path = (temp.path() / "v.QOVC").string();
  ASSERT_EQ(Call("ReqestExportViewCode", {path, kViewData, kDocInfo, "pw"}), "导出完成");
  ASSERT_EQ(Call("ReqestImportViewCode", {path, "pw"})["Error"], "");
  store_test::Exec(app.displaysql()->Lock(), "INSERT INTO MEDIA VALUES ('view', 'com', 'a.png', x'00')");
  const std::string file = ReadFile(path);
  const auto store_before = store_test::Content(app.displaysql()->Lock());

  std::mutex report;
  // Information (twice), server key and the view data's own record.
  ForEachDamaged(file, {0, 5, 14, 15}, [&](const std::filesystem::path& damaged, std::size_t at) {
    const json answer = Call("ReqestImportViewCode", {damaged.string(), "pw"});
    std::lock_guard lock(report);
    EXPECT_NE(answer["Error"], "") << at;
    EXPECT_EQ(answer["ObjData"], "") << at;
  });
  EXPECT_EQ(store_test::Content(app.displaysql()->Lock()), store_before);
  EXPECT_EQ(app.Fields().displayinfo, kDocInfo);
  for (const auto& name : temp.Files()) EXPECT_TRUE(name.ends_with(".QOVC") || name.starts_with("damaged-")) << name;
}

// Files of copies that predate the seal end with the database record; they
// are read as before; their view data must still be text and their
// information JSON.
TEST_F(DamagedFilesTest, UnsealedFilesOpenAndTheirTextsAreChecked) {
  auto unsealed = [](const std::string& file) { return file.substr(0, SplitMessages(file).back().offset); };
  auto image = app.memsql()->Backup();
  ASSERT_TRUE(image);
  const auto keys = *app.key()->Snapshot();
  const auto store_before = store_test::Content(app.memsql()->Lock());

  const auto project = temp.path() / "old.QOVE";
  ASSERT_TRUE(Core::WriteProjectFile(keys, project, image->bytes(), kViewData));
  WriteFile(project, unsealed(ReadFile(project)));
  EXPECT_EQ(Call("ReqestOpenProjectData", {project.string()}), kViewData);

  ASSERT_TRUE(Core::WriteProjectFile(keys, project, image->bytes(), "{views: [\xff]}"));
  WriteFile(project, unsealed(ReadFile(project)));
  store_test::Exec(app.memsql()->Lock(), "DELETE FROM MEDIA");
  const auto emptied = store_test::Content(app.memsql()->Lock());
  EXPECT_EQ(Call("ReqestOpenProjectData", {project.string()}), "Error:视图数据已损坏");
  EXPECT_EQ(store_test::Content(app.memsql()->Lock()), emptied);

  const auto view = temp.path() / "old.QOVC";
  const struct {
    const char* view;
    const char* info;
    const char* error;
  } cases[] = {
      {"{views: []}", kDocInfo, ""}, {"{a: '\xc3'}", kDocInfo, "视图数据已损坏"}, {kViewData, "{", "文档信息已损坏"}};
  for (const auto& c : cases) {
    store_test::Exec(app.displaysql()->Lock(), "DELETE FROM MEDIA");
    const auto before = store_test::Content(app.displaysql()->Lock());
    const std::string shown_before = app.Fields().displayinfo;
    ASSERT_TRUE(Core::WriteViewCodeFile(keys, view, image->bytes(), c.view, c.info, "pw"));
    WriteFile(view, unsealed(ReadFile(view)));
    const json answer = Call("ReqestImportViewCode", {view.string(), "pw"});
    EXPECT_EQ(answer["Error"], c.error) << c.view;
    if (*c.error == '\0') continue;
    EXPECT_EQ(store_test::Content(app.displaysql()->Lock()), before);
    EXPECT_EQ(app.Fields().displayinfo, shown_before);
  }
  EXPECT_EQ(Call("RequestViewCodeInfo", {view.string()}), "Error:文档信息已损坏");
}

}  // namespace
