#include "app/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
using app::ParseCommandLine;

// Runs the test inside a fresh folder holding a.QOVE, b.qovc and c.xlsx.
class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(temp_.path());
    for (const char* name : {"a.QOVE", "b.qovc", "c.xlsx"}) std::ofstream(name) << "x";
  }
  void TearDown() override { fs::current_path(old_); }

  store_test::ScopedTempDir temp_;
  fs::path old_;
};

TEST_F(CommandLineTest, FileToOpenIsMadeAbsoluteAndKnownByItsExtension) {
  struct Case {
    std::vector<std::string> args;
    std::string path;  // relative to the folder
    std::string kind;
  } cases[] = {
      {{"a.QOVE"}, "a.QOVE", "project"},
      {{"./b.qovc"}, "b.qovc", "viewcode"},
      {{"--new-window", "sub/../a.QOVE"}, "a.QOVE", "project"},
      {{"--serve", "--port", "8080", "b.qovc"}, "b.qovc", "viewcode"},
  };
  fs::create_directory("sub");
  for (const auto& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    ASSERT_TRUE(parsed) << c.args.back() << ": " << parsed.error().text;
    ASSERT_TRUE(parsed->file) << c.args.back();
    EXPECT_EQ(parsed->file->Path, (temp_.path() / c.path).string());
    EXPECT_EQ(parsed->file->Kind, c.kind);
  }
  auto both = ParseCommandLine({"--new-window", "--serve", "--port", "8080", "--token", "T"});
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->new_window && both->serve);
  EXPECT_EQ(both->browser.port, 8080);
  EXPECT_EQ(both->browser.token, "T");
  EXPECT_FALSE(both->file);
}

TEST_F(CommandLineTest, BadArgumentsNameTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"c.xlsx"}, "c.xlsx: not a project (.QOVE) or view code (.QOVC) file"},
      {{"missing.QOVE"}, "missing.QOVE: no such file"},
      {{"a.QOVE", "b.qovc"}, "only one file can be opened at a time"},
      {{"--port", "0"}, "--port needs a number from 1 to 65535, got 0"},
      {{"--port", "80x"}, "--port needs a number from 1 to 65535, got 80x"},
      {{"--port"}, "--port needs a port number"},
      {{"--token", ""}, "--token must not be empty"},
      {{"--self-test"}, "--self-test needs a screenshot path"},
      {{"--frobnicate"}, "unknown option --frobnicate"},
  };
  for (const auto& c : cases) {
    auto parsed = ParseCommandLine(c.args);
    ASSERT_FALSE(parsed) << c.args.front();
    EXPECT_EQ(parsed.error().text, c.error);
  }
}

TEST(CommandLineUsage, NamesWindowOptionsOnlyWhenTheWindowIsBuilt) {
  for (const char* option : {"--help", "--version", "--serve"}) {
    EXPECT_NE(app::UsageText(true).find(option), std::string::npos) << option;
    EXPECT_NE(app::UsageText(false).find(option), std::string::npos) << option;
  }
  for (const char* option : {"--new-window", "--self-test"}) {
    EXPECT_NE(app::UsageText(true).find(option), std::string::npos) << option;
    EXPECT_EQ(app::UsageText(false).find(option), std::string::npos) << option;
  }
}

}  // namespace
