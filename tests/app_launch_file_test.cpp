/*
 * Tests how a file given at launch reaches the page. HandLaunchFile keeps a pending path and kind,
 * and TakeLaunchFile, called through the operation catalogue, hands it over once and then reports
 * empty fields. Once started, each hand-over also emits LaunchFilePending. LaunchFileKind maps the
 * final extension, in any case, to project or viewcode.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"

namespace {

using testing_support::FakeShellRuntime;

// A refused call fails the test but still returns null JSON, so the comparisons that follow report
// a mismatch.
nlohmann::json Take(app::App& app) {
  auto answer = app::OperationCatalogue::Instance().Call(app, "TakeLaunchFile", nlohmann::json::array());
  EXPECT_TRUE(answer) << answer.error().text;
  return answer ? *answer : nlohmann::json();
}

TEST(AppLaunchFile, PageTakesTheFileOnceAndIsToldOfLaterOnes) {
  FakeShellRuntime shell;
  std::vector<std::string> events;
  shell.Events().AddSink([&](const std::string& name, const nlohmann::json&, const void*) { events.push_back(name); });
  app::App app;

  // Given on the command line: kept until the page has loaded and asks.
  app.HandLaunchFile({.Path = "/home/ann/q1.QOVE", .Kind = app::kLaunchFileProject, .Kiosk = {}});
  // The hand-over came before startup, so no event was sent and the file simply waits for Take.
  app.startup(&shell);
  EXPECT_TRUE(events.empty()) << "no page listens before start-up";
  EXPECT_EQ(Take(app), (nlohmann::json{{"Path", "/home/ann/q1.QOVE"}, {"Kind", "project"}}));
  EXPECT_EQ(Take(app), (nlohmann::json{{"Path", ""}, {"Kind", ""}})) << "taken files are forgotten";

  // Handed over by later launches: the running page is told; the newest wins.
  app.HandLaunchFile({.Path = "/tmp/a.QOVC", .Kind = app::kLaunchFileViewCode, .Kiosk = {}});
  app.HandLaunchFile({.Path = "/tmp/b.QOVC", .Kind = app::kLaunchFileViewCode, .Kiosk = {}});
  // Each later hand-over emits its own event even though the second replaces the first, so Take
  // returns only /tmp/b.QOVC.
  EXPECT_EQ(events, (std::vector<std::string>{"LaunchFilePending", "LaunchFilePending"}));
  EXPECT_EQ(Take(app), (nlohmann::json{{"Path", "/tmp/b.QOVC"}, {"Kind", "viewcode"}}));
}

TEST(AppLaunchFile, KindComesFromTheExtensionInAnyCase) {
  struct Case {
    const char* path;
    std::optional<std::string> kind;
  } cases[] = {
      {"/a/x.QOVE", "project"},    {"x.qove", "project"},        {"/a.QOVC/x.QoVc", "viewcode"},
      {"/a.QOVE/x", std::nullopt}, {"x.QOVE.bak", std::nullopt}, {"QOVE", std::nullopt},
  };
  // Only the last element's final extension counts. A folder's extension is ignored, .bak hides
  // .QOVE, and a bare QOVE with no dot has none.
  for (const auto& c : cases) EXPECT_EQ(app::LaunchFileKind(c.path), c.kind) << c.path;
}

}  // namespace
