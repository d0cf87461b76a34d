#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/user_folders.h"
#include "platform/window_geometry.h"
#include "scoped_env.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

TEST(UserFolders, FollowXdgVariablesAndFallBackToHome) {
  struct Case {
    const char* config_home;
    const char* cache_home;
    const char* expected_config;
    const char* expected_cache;
  } cases[] = {
      {"/x/conf", "/x/cache", "/x/conf/dalvero", "/x/cache/dalvero"},
      {nullptr, nullptr, "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero"},
      {"", "", "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero"},
      // Relative values are invalid: the current folder is never used.
      {"conf", "./cache", "/home/ann/.config/dalvero", "/home/ann/.cache/dalvero"},
  };
  for (const auto& c : cases) {
    ScopedEnv env;
    env.Set("HOME", "/home/ann");
    env.Set("XDG_CONFIG_HOME", c.config_home);
    env.Set("XDG_CACHE_HOME", c.cache_home);
    auto config = Lib::UserFolder(Lib::UserFolderKind::Config);
    auto cache = Lib::UserFolder(Lib::UserFolderKind::Cache);
    ASSERT_TRUE(config && cache);
    EXPECT_EQ(*config, c.expected_config) << (c.config_home ? c.config_home : "(unset)");
    EXPECT_EQ(*cache, c.expected_cache) << (c.cache_home ? c.cache_home : "(unset)");
  }
}

TEST(UserFolders, WindowGeometryIsSavedInTheSettingsFolderAndReadBack) {
  store_test::ScopedTempDir temp;
  ScopedEnv env;
  env.Set("XDG_CONFIG_HOME", (temp.path() / "config").c_str());
  auto file = Platform::WindowGeometryFile();
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, temp.path() / "config" / "dalvero" / "window.conf");
  EXPECT_FALSE(Platform::LoadWindowGeometry(*file));  // first run: defaults

  Platform::WindowGeometry saved{1000, 700, true, 40, -20, true};
  ASSERT_TRUE(Platform::SaveWindowGeometry(*file, saved));
  EXPECT_EQ(Platform::LoadWindowGeometry(*file), saved);
  struct stat info {};
  ASSERT_EQ(::stat(file->parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 077, 0u) << "the settings folder is private";
}

TEST(UserFolders, UnwritableSettingsFolderIsReportedNotThrown) {
  store_test::ScopedTempDir temp;
  const fs::path blocker = temp.path() / "file";
  { std::ofstream(blocker) << "x"; }
  auto saved = Platform::SaveWindowGeometry(blocker / "dalvero" / "window.conf", {800, 600});
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().text.find(blocker.string()), std::string::npos) << saved.error().text;
}

}  // namespace
