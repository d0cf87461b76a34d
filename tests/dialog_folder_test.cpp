// The file dialogs' patterns for any letter case and the folder they keep
// between runs.
#include "platform/dialog_folder.h"

#include <fnmatch.h>
#include <gtest/gtest.h>

#include <fstream>

#include "scoped_env.h"
#include "store_test_support.h"

namespace {

TEST(DialogFolderTest, PatternsMatchNamesInAnyLetterCase) {
  EXPECT_EQ(Platform::AnyCasePattern("*.QOVE"), "*.[qQ][oO][vV][eE]");
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.QOVE", "x.qove", true},  {"*.QOVE", "x.QoVe", true},  {"*.xlsx", "REPORT.XLSX", true},
      {"*.kml", "a.KML", true},    {"*.QOVE", "x.qovc", false}, {"*.xlsx", "a.xlsx.bak", false},
      {"*.csv", "数据.CSV", true}, {"*.QOVE", "QOVE", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fnmatch(Platform::AnyCasePattern(c.pattern).c_str(), c.name, 0) == 0, c.matches)
        << c.pattern << " " << c.name;
}

TEST(DialogFolderTest, StartsAtHomeThenWhereTheLastFileWasChosen) {
  store_test::ScopedTempDir temp;
  const auto home = temp.path() / "home";
  std::filesystem::create_directories(home / "reports");
  testing_support::ScopedEnv env;
  env.Set("HOME", home.c_str());
  const auto settings = temp.path() / "config" / "dialogs.conf";

  EXPECT_EQ(Platform::DialogStartFolder(settings), home);
  ASSERT_TRUE(Platform::RememberDialogFolder(settings, home / "reports" / "x.QOVE"));
  EXPECT_EQ(Platform::DialogStartFolder(settings), home / "reports");

  // A folder that is gone, or a file that is not ours, leads home again.
  std::filesystem::remove(home / "reports");
  EXPECT_EQ(Platform::DialogStartFolder(settings), home);
  std::ofstream(settings) << "garbage";
  EXPECT_EQ(Platform::DialogStartFolder(settings), home);
}

}  // namespace
