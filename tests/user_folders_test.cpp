/*
 * Checks how the settings, cache and state folders are chosen from the XDG variables and HOME, and
 * how window geometry is stored in the settings folder. Each case builds its own ScopedEnv, so the
 * variables it sets are confined to that case. The geometry tests go through the public path
 * lookup, save and load calls, and use a temporary folder in place of the real settings folder.
 */
#include "lib/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/window_geometry.h"
#include "scoped_env.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

// All three XDG variables get the same value in each case. An absolute value is used as given,
// with "dalvero" appended. An unset, empty or relative value falls back to HOME: "./x" gives
// "/home/ann/.config/dalvero", not a folder under the current one.
TEST(UserFolders, FollowXdgVariablesAndFallBackToHome) {
  struct Case {
    const char* home;  // the same value for the three variables
    const char* expected_config;
    const char* expected_cache;
    const char* expected_state;
  } cases[] = {
      {"/x", "/x/dalvero", "/x/dalvero", "/x/dalvero"},
      {nullptr, "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero", "/home/ann/.local/state/dalvero"},
      {"", "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero", "/home/ann/.local/state/dalvero"},
      // Relative values are invalid: the current folder is never used.
      {"./x", "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero", "/home/ann/.local/state/dalvero"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.Set("HOME", "/home/ann");
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) env.Set(variable, c.home);
    auto config = Lib::UserFolder(Lib::UserFolderKind::Config);
    auto cache = Lib::UserFolder(Lib::UserFolderKind::Cache);
    auto state = Lib::UserFolder(Lib::UserFolderKind::State);
    ASSERT_TRUE(config && cache && state);
    // Streaming a null char pointer into the failure message is not allowed, so an unset value is
    // labelled "(unset)".
    const char* label = c.home ? c.home : "(unset)";
    EXPECT_EQ(*config, c.expected_config) << label;
    EXPECT_EQ(*cache, c.expected_cache) << label;
    EXPECT_EQ(*state, c.expected_state) << label;
  }
}

TEST(UserFolders, WindowGeometryIsSavedInTheSettingsFolderAndReadBack) {
  store_test::ScopedTempDir temp;
  ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (temp.path() / "config").c_str());
  auto file = Platform::WindowGeometryFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, temp.path() / "config" / "dalvero" / "window.conf");
  // Nothing has been saved yet, so loading gives no value and the caller keeps its defaults.
  EXPECT_FALSE(Platform::LoadWindowGeometry(*file));  // first run: defaults

  Platform::WindowGeometry saved{1000, 700, true, 40, -20, true};
  ASSERT_TRUE(Platform::SaveWindowGeometry(*file, saved));
  EXPECT_EQ(Platform::LoadWindowGeometry(*file), saved);
  struct stat info {};
  ASSERT_EQ(::stat(file->parent_path().c_str(), &info), 0);
  // Masking with 077 keeps only the group and other permission bits; any bit left set means
  // another user could read or enter the folder.
  EXPECT_EQ(info.st_mode & 077, 0u) << "the settings folder is private";
}

TEST(UserFolders, UnwritableSettingsFolderIsReportedNotThrown) {
  store_test::ScopedTempDir temp;
  // A regular file sits where a folder is needed, so creating "file/dalvero" has to fail.
  const fs::path blocker = temp.path() / "file";
  { std::ofstream(blocker) << "x"; }
  auto saved = Platform::SaveWindowGeometry(blocker / "dalvero" / "window.conf", {800, 600});
  ASSERT_FALSE(saved);
  // The error text must name the blocking path, so the message tells the user which entry is in
  // the way.
  EXPECT_NE(saved.error().text.find(blocker.string()), std::string::npos) << saved.error().text;
}

}  // namespace
