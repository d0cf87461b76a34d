/*
 * Tests App start-up and shutdown against a FakeShellRuntime. Startup makes the key set before
 * either store and both stores before the port is set. A failing step stops the rest, prints its
 * text on standard output and is kept as StartupError. AppFactories lets a test wrap or replace
 * the key and store makers to force failures or delays, and operation calls wait until startup
 * ends. beforeClose asks a question through the shell unless UIDocumentState reported unsaved
 * work, which it passes to the designer through UIAskBeforeClose.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/app.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"

namespace {

using testing_support::FakeShellRuntime;

TEST(AppStartup, FillsEveryFieldInOrder) {
  FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  EXPECT_FALSE(app.StartupError());
  auto f = app.Fields();
  EXPECT_EQ(f.appmode, "/");
  EXPECT_EQ(f.port, 50520);
  EXPECT_FALSE(f.webstatus);
  EXPECT_FALSE(f.mapapiloaded);
  EXPECT_EQ(f.displaycompo, "");
  EXPECT_EQ(f.displayinfo, "");
  EXPECT_EQ(app.ctx(), &shell);
  ASSERT_TRUE(app.key() && app.memsql() && app.displaysql() && app.rs());
  // The editor and display stores are separate objects.
  EXPECT_NE(app.memsql(), app.displaysql());
  EXPECT_EQ(app.rs()->User(), "qov");
}

TEST(AppStartup, FailingKeySetLeavesDegradedStateAndReportsOnStandardOutput) {
  FakeShellRuntime shell;
  auto factories = app::AppFactories::Defaults();
  std::atomic<int> stores_made = 0;
  factories.new_key_set = []() -> Lib::Result<std::shared_ptr<Core::KEY>> { return Lib::Fail("no key material"); };
  auto real_store = factories.new_store;
  factories.new_store = [&] {
    ++stores_made;
    return real_store();
  };
  app::App app(factories);
  testing::internal::CaptureStdout();
  app.startup(&shell);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "no key material\n");
  EXPECT_EQ(app.StartupError(), "no key material");
  // The store maker is counted through a wrapper, so zero proves that a failed key set stops
  // startup before any store is made.
  EXPECT_EQ(stores_made, 0);
  EXPECT_FALSE(app.key());
  EXPECT_FALSE(app.memsql());
  EXPECT_EQ(app.Fields().port, 0);  // steps after the failure never ran
  // The event subscription is missing too.
  shell.Events().Emit("UIEmitComponentsData", {"ABC"});
  EXPECT_EQ(app.Fields().displaycompo, "");
  // Calls still answer rather than hang or crash.
  auto greeting = app::OperationCatalogue::Instance().Call(app, "Greet", nlohmann::json::array({"Ann"}));
  // The call must return at all, even though startup failed.
  ASSERT_TRUE(greeting);
}

TEST(AppStartup, SecondStoreFailureStopsBeforePort) {
  FakeShellRuntime shell;
  auto factories = app::AppFactories::Defaults();
  int calls = 0;
  auto real_store = factories.new_store;
  factories.new_store = [&]() -> Lib::Result<std::shared_ptr<Editor::EditorSQL>> {
    // Only the second store made fails. Since memsql survives, that second one is the display
    // store.
    if (++calls == 2) return Lib::Fail("out of memory");
    return real_store();
  };
  app::App app(factories);
  testing::internal::CaptureStdout();
  app.startup(&shell);
  // Ends the capture. The printed text is not checked here.
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(app.memsql());
  EXPECT_FALSE(app.displaysql());
  EXPECT_EQ(app.Fields().port, 0);
}

TEST(AppStartup, CallsWaitUntilStartUpHasFinished) {
  FakeShellRuntime shell;
  auto factories = app::AppFactories::Defaults();
  std::promise<void> release;
  auto released = release.get_future().share();
  auto real_key = factories.new_key_set;
  factories.new_key_set = [&] {
    // Blocks startup inside its key step, so a call started meanwhile must still be pending at the
    // 100 ms check.
    released.wait();
    return real_key();
  };
  app::App app(factories);
  std::thread startup([&] { app.startup(&shell); });
  auto call = std::async(std::launch::async, [&] {
    return app::OperationCatalogue::Instance().Call(app, "CheckMapAPILoaded", nlohmann::json::array());
  });
  EXPECT_EQ(call.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  release.set_value();
  ASSERT_TRUE(call.get());
  startup.join();
  EXPECT_TRUE(app.memsql());
}

TEST(AppStartup, ComponentsSnapshotFollowsEvents) {
  FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  shell.Events().Emit("UIEmitComponentsData", {"ABC"});
  EXPECT_EQ(app.Fields().displaycompo, "ABC");
  // A non-text value is kept as its JSON dump, and values after the first are ignored.
  shell.Events().Emit("UIEmitComponentsData", {nlohmann::json::array({1, "x"}), "ignored"});
  EXPECT_EQ(app.Fields().displaycompo, R"([1,"x"])");
  // An event without values leaves the previous snapshot in place.
  shell.Events().Emit("UIEmitComponentsData", {});
  EXPECT_EQ(app.Fields().displaycompo, R"([1,"x"])");
}

TEST(AppStartup, ModeChoosesTheStoreForMedia) {
  FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  EXPECT_EQ(app.StoreForMode(), app.memsql());
  // Any mode other than exactly "/" picks the display store, even an empty one or "//".
  for (const char* mode : {"/display", "", "/x", "//"}) {
    app.SetupAppMode(mode);
    EXPECT_EQ(app.StoreForMode(), app.displaysql()) << mode;
  }
  app.SetupAppMode("/");
  EXPECT_EQ(app.StoreForMode(), app.memsql());
}

TEST(AppBeforeClose, AsksTheQuestionAndClosesOnlyOnYes) {
  struct Case {
    Lib::Result<std::string> answer;
    bool keep_open;
  };
  // Only an exact "Yes" closes. "No", empty text and lowercase "yes" keep the window open, while a
  // failed question lets it close.
  const Case cases[] = {
      {std::string("Yes"), false}, {std::string("No"), true},        {std::string(""), true},
      {std::string("yes"), true},  {Lib::Fail("no display"), false},
  };
  for (const auto& c : cases) {
    FakeShellRuntime shell;
    app::App app;
    app.startup(&shell);
    app.SetupAppMode("/display");
    shell.QueueAnswer(c.answer);
    // beforeClose returns true to keep the window open.
    EXPECT_EQ(app.beforeClose(&shell), c.keep_open) << (c.answer ? *c.answer : c.answer.error().text);
    auto asked = shell.messages();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, Platform::MessageKind::Question);
    EXPECT_EQ(asked[0].title, "退出程序?");
    EXPECT_EQ(asked[0].message, "视图数据可能没有保存，确定要退出程序吗?");
    EXPECT_EQ(app.Fields().appmode, "/display");  // nothing else changed
  }
}

TEST(AppBeforeClose, UnsavedChangesAreSettledByTheDesigner) {
  FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  int asked_designer = 0;
  shell.Events().On("UIAskBeforeClose", [&](const std::vector<nlohmann::json>&) { ++asked_designer; });

  // With unsaved work, the designer is asked and the window stays open. No message box is shown.
  shell.Events().Emit("UIDocumentState", {"unsaved"});
  EXPECT_TRUE(app.beforeClose(&shell));
  EXPECT_EQ(asked_designer, 1);
  EXPECT_TRUE(shell.messages().empty());

  // "leave" closes at once without any question.
  shell.Events().Emit("UIDocumentState", {"leave"});
  EXPECT_FALSE(app.beforeClose(&shell));
  EXPECT_TRUE(shell.messages().empty());

  // Saved again: the plain question is back.
  shell.Events().Emit("UIDocumentState", {"saved"});
  shell.QueueAnswer(std::string("No"));
  EXPECT_TRUE(app.beforeClose(&shell));
  EXPECT_EQ(shell.messages().size(), 1u);
  // The designer was not asked a second time.
  EXPECT_EQ(asked_designer, 1);
}

}  // namespace
