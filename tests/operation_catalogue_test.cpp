/*
 * Checks OperationCatalogue, which decodes a JSON argument list against the argument types each
 * operation declares, runs the operation on an App and returns a Lib::Result. Each App is started
 * with a shell runtime before any call. The cases show that refused calls leave the App unchanged,
 * that a thrown exception becomes an error naming the operation, and that Describe lists names
 * with argument types. The two shell subclasses each override one method, to throw or to count
 * window closes.
 */
#include "app/operation_catalogue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "app/app.h"
#include "fake_shell_runtime.h"
#include "platform/carried_files.h"

namespace {

using nlohmann::json;

class OperationCatalogueTest : public testing::Test {
 protected:
  // startup hands the App its shell runtime; every call in these tests comes after it.
  void SetUp() override { app.startup(&shell); }
  Lib::Result<json> Call(const std::string& name, json args) {
    return app::OperationCatalogue::Instance().Call(app, name, args);
  }
  testing_support::FakeShellRuntime shell;
  app::App app;
};

TEST_F(OperationCatalogueTest, DecodesGoodCallsAndRefusesBadOnes) {
  struct Case {
    const char* name;
    json args;
    bool accepted;
    json result;  // checked when accepted
    // A substring looked for in the refusal text, so the checks do not depend on the whole
    // wording.
    const char* error_part;
  };
  // Argument counts and JSON types are checked before anything runs: an object instead of a list,
  // or a null, number or boolean where text is declared, each gets its own refusal.
  const Case cases[] = {
      {"Greet", {"Ann"}, true, "Hello Ann, It's show time!", ""},
      {"Greet", {""}, true, "Hello , It's show time!", ""},
      {"Greet", json::array(), false, nullptr, "expects 1 argument(s), got 0"},
      {"Greet", {"Ann", "Bob"}, false, nullptr, "expects 1 argument(s), got 2"},
      {"Greet", {42}, false, nullptr, "argument 1 must be text, got number"},
      {"Greet", {nullptr}, false, nullptr, "argument 1 must be text, got null"},
      {"Greet", json::object(), false, nullptr, "arguments must be a list"},
      {"NoSuchOperation", json::array(), false, nullptr, "no operation named NoSuchOperation"},
      {"CheckMapAPILoaded", json::array(), true, false, ""},
      {"GetSocketPort", json::array(), true, 0, ""},
      {"GetSocketToken", json::array(), true, "", ""},
      {"GetSQL", json::array(), true, json::object(), ""},
      {"SetupAppMode", {true}, false, nullptr, "argument 1 must be text, got boolean"},
      {"UIEmitComponentsData", json::array(), true, nullptr, ""},
  };
  for (const auto& c : cases) {
    auto r = Call(c.name, c.args);
    ASSERT_EQ(r.has_value(), c.accepted) << c.name << " " << c.args.dump();
    if (c.accepted)
      EXPECT_EQ(*r, c.result) << c.name;
    else
      EXPECT_NE(r.error().text.find(c.error_part), std::string::npos) << r.error().text;
  }
}

// Two refusals and then an accepted call show that the mode changes only when the arguments
// decode: it stays "/" until a single text argument arrives.
TEST_F(OperationCatalogueTest, RefusedCallDoesNotRun) {
  ASSERT_FALSE(Call("SetupAppMode", {"/display", "extra"}));
  ASSERT_FALSE(Call("SetupAppMode", {7}));
  EXPECT_EQ(app.Fields().appmode, "/");
  ASSERT_TRUE(Call("SetupAppMode", {"/display"}));
  EXPECT_EQ(app.Fields().appmode, "/display");
}

// An operation declared with any-value arguments accepts mixed types, and its first argument
// becomes displaycompo.
TEST_F(OperationCatalogueTest, AnyValuesTakeEveryArgument) {
  ASSERT_TRUE(Call("UIEmitComponentsData", {"first", 2, nullptr}));
  EXPECT_EQ(app.Fields().displaycompo, "first");
}

// Only files carried in the program under templates/ are read. An absolute path, a path climbing
// out with .., a name outside templates, a missing file and an empty name each give an accepted
// call whose text starts with Error:.
TEST_F(OperationCatalogueTest, SendFileToFrontReadsOnlyCarriedTemplates) {
  auto license = Call("SendFileToFront", {"templates/static/license.txt"});
  ASSERT_TRUE(license);
  EXPECT_EQ(license->get<std::string>(), std::string(*Platform::FindCarriedFile("templates/static/license.txt")));
  for (const char* outside :
       {"/etc/passwd", "templates/static/../../CMakeLists.txt", "index.html", "templates/static/missing.json", ""}) {
    auto r = Call("SendFileToFront", {outside});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->get<std::string>().starts_with("Error:")) << outside;
  }
}

TEST_F(OperationCatalogueTest, DescribeListsNamesAndArgumentTypes) {
  json described = app::OperationCatalogue::Instance().Describe();
  bool found = false;
  for (const auto& op : described)
    if (op["name"] == "Greet") {
      found = true;
      EXPECT_EQ(op["args"], json::array({"text"}));
    }
  EXPECT_TRUE(found);
}

// An operation that throws answers with an error naming it; the thread that
// ran it, and the program, go on.
class ThrowingDialogs : public testing_support::FakeShellRuntime {
 public:
  Lib::Result<std::string> OpenFileDialog(const Platform::FileDialogOptions&) override {
    throw std::runtime_error("dialog crashed");
  }
};

TEST(OperationCatalogueThrowTest, WhatAnOperationThrowsIsItsError) {
  ThrowingDialogs shell;
  app::App app;
  app.startup(&shell);
  for (const char* name : {"SelectFileDialog", "ReadKmlFile"}) {
    // ReadKmlFile takes two texts and SelectFileDialog one, so both calls decode and reach the
    // dialog that throws.
    const json args = std::string(name) == "ReadKmlFile" ? json{"view", "component"} : json{"*.kml"};
    auto answer = app::OperationCatalogue::Instance().Call(app, name, args);
    ASSERT_FALSE(answer);
    // The exception's message comes back prefixed with the operation's name and a colon.
    EXPECT_EQ(answer.error().text, std::string(name) + ": dialog crashed");
  }
}

// Quit closes the window only when the before-close question agrees; the
// page learns whether it does.
class ClosingShell : public testing_support::FakeShellRuntime {
 public:
  void CloseWindow() override { ++closes; }
  std::atomic<int> closes = 0;
};

TEST(RuntimeEntriesTest, QuitClosesOnlyWhenTheBeforeCloseQuestionAgrees) {
  for (bool agreed : {true, false}) {
    SCOPED_TRACE(agreed ? "Yes" : "No");
    ClosingShell shell;
    app::App app;
    app.startup(&shell);
    // The queued text is the reply to the before-close question; CallRuntime receives the shell
    // itself, and its answer reports whether the window closed.
    shell.QueueAnswer(std::string(agreed ? "Yes" : "No"));
    auto answer = app::OperationCatalogue::Instance().CallRuntime(app, shell, "Quit", json::array());
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, agreed);
    EXPECT_EQ(shell.closes, agreed ? 1 : 0);
  }
}

}  // namespace
