// What a killed run leaves is removed at the next start, and nothing else.
#include "lib/leftover_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "fake_shell_runtime.h"
#include "lib/file_io.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_STATE_HOME into the temp folder for each test and restores or unsets it afterwards,
// so the App's state stays inside the temp folder.
class LeftoverFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = ::getenv("XDG_STATE_HOME")) old_state_ = old;
    ::setenv("XDG_STATE_HOME", (temp.path() / "state").c_str(), 1);
    fs::create_directories(targets);
  }
  void TearDown() override {
    if (old_state_)
      ::setenv("XDG_STATE_HOME", old_state_->c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
  }

  // A save killed half-way: the child leaves without running any destructor.
  void KilledSave(const fs::path& target) {
    // A forked child writes through a ReplacingFile and leaves by _exit, which runs no destructors
    // or exit handlers, so its temporary file stays on disk as if the process had been killed.
    const pid_t child = ::fork();
    if (child == 0) {
      auto file = Lib::ReplacingFile::Create(target);
      if (file) (void)file->Write("half a project");
      ::_exit(0);
    }
    int status = 0;
    // Waiting for the child ensures its file exists before the parent lists the folder.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }

  std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // directory_iterator gives no order, so the names are sorted before the exact-list comparisons
    // below.
    std::sort(names.begin(), names.end());
    return names;
  }

  store_test::ScopedTempDir temp;  // also the temporary folder
  const fs::path targets = temp.path() / "projects";
  std::optional<std::string> old_state_;
};

TEST_F(LeftoverFilesTest, StartRemovesImagesAndKilledSavesOnly) {
  // Only "QOV-" followed by digits alone is expected to go; the empty suffix, the mixed suffix,
  // the directory and "other" must stay.
  for (const char* name : {"QOV-1234567890", "QOV-7", "QOV-12ab", "QOV-", "other"})
    std::ofstream(temp.path() / name) << "x";
  fs::create_directory(temp.path() / "QOV-55");  // not a file
  KilledSave(targets / "a.QOVE");
  KilledSave(targets / "b.QOVC");
  // A save in progress in this process keeps its temporary file.
  auto running = Lib::ReplacingFile::Create(targets / "c.QOVE");
  ASSERT_TRUE(running);
  std::ofstream(targets / "d.QOVE.tmp-NOTNOTED00") << "not ours to judge";
  // Four entries: the temporary files of the two killed saves, of the running save, and the
  // foreign one, so Create makes no file at the target name.
  ASSERT_EQ(Names(targets).size(), 4u);

  testing_support::FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);

  const auto left = Names(targets);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(left[0].starts_with("c.QOVE.tmp-")) << left[0];
  EXPECT_EQ(left[1], "d.QOVE.tmp-NOTNOTED00");
  // Startup removed the two digit-only QOV files and the killed saves' files but kept this
  // process's running save and the unrecognised tmp name.
  EXPECT_EQ(Names(temp.path()), (std::vector<std::string>{"QOV-", "QOV-12ab", "QOV-55", "other", "projects", "state"}));

  // After Commit the running file is in place as c.QOVE, and a second removal still leaves the
  // foreign tmp file alone.
  ASSERT_TRUE(running->Commit());
  Lib::RemoveLeftoverFiles();
  EXPECT_EQ(Names(targets), (std::vector<std::string>{"c.QOVE", "d.QOVE.tmp-NOTNOTED00"}));
}

}  // namespace
