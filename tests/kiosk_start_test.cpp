/*
 * Tests the start of unattended display (kiosk) mode: reading the password file, remembering the
 * last page for each view file, parsing the --display family of options, and how App uses these
 * pieces. ReadPasswordFile must refuse a file that others could read or change, and the parser
 * must report each bad option with a text that names it. The App tests run startup against a
 * FakeShellRuntime and call operations through OperationCatalogue, as the page would.
 */
#include "app/kiosk_start.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/app.h"
#include "app/command_line.h"
#include "app/operation_catalogue.h"
#include "fake_shell_runtime.h"
#include "scoped_env.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
// A page id that RememberKioskPage accepts, unlike "../x" in the App test below.
constexpr const char* kPage = "abcdefghijABCDEFGHIJ0";

// Writes the text and sets the mode, then returns the path so it can go straight to the reader.
fs::path Secret(const fs::path& path, const std::string& text, mode_t mode) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), mode);
  return path;
}

TEST(KioskPasswordFile, OnlyTheOwnersOwnUnsharedRegularFileIsRead) {
  store_test::ScopedTempDir dir;
  // One trailing LF or CRLF is removed, so "pa ss\r\n" gives "pa ss" with its space kept and
  // "\n\n" gives "\n". Group read, group write and other read are each refused, and so is a file
  // over 4096 bytes.
  struct Case {
    const char* name;
    std::string text;
    mode_t mode;
    std::string expected;  // the password, or a part of the refusal
    bool ok;
  } cases[] = {
      {"plain", "s3cret", 0600, "s3cret", true},
      {"line", "s3cret\n", 0400, "s3cret", true},
      {"crlf", "pa ss\r\n", 0600, "pa ss", true},
      {"blank line kept", "\n\n", 0600, "\n", true},
      {"group may read", "s3cret", 0640, "others may read or change it; allow only its owner (chmod 600)", false},
      {"anyone may read", "s3cret", 0604, "others may read or change it", false},
      {"group may write", "s3cret", 0620, "others may read or change it", false},
      {"too long", std::string(5000, 'x'), 0600, "longer than 4096 bytes", false},
  };
  for (const auto& c : cases) {
    auto read = app::ReadPasswordFile(Secret(dir.path() / c.name, c.text, c.mode));
    ASSERT_EQ(bool(read), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(*read, c.expected) << c.name;
    } else {
      EXPECT_NE(read.error().text.find(c.expected), std::string::npos) << c.name << ": " << read.error().text;
      EXPECT_EQ(read.error().text.find("s3cret"), std::string::npos) << "the refusal never shows the password";
    }
  }
  // A symbolic link is refused even when it points at an acceptable file. A directory and a
  // missing path are refused as well.
  fs::create_symlink(dir.path() / "plain", dir.path() / "link");
  fs::create_directory(dir.path() / "folder");
  for (const auto& [name, reason] : {std::pair{"link", "is a symbolic link"}, std::pair{"folder", "not a regular file"},
                                     std::pair{"missing", "No such file"}}) {
    auto read = app::ReadPasswordFile(dir.path() / name);
    ASSERT_FALSE(read) << name;
    EXPECT_NE(read.error().text.find(reason), std::string::npos) << read.error().text;
  }
  // Only root can give a file to another user, so the ownership check runs only then.
  if (::getuid() == 0) {
    auto theirs = Secret(dir.path() / "theirs", "x", 0600);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    auto read = app::ReadPasswordFile(theirs);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().text.find("belongs to another user"), std::string::npos);
  }
}

TEST(KioskPage, IsRecalledOnlyForTheSameFile) {
  store_test::ScopedTempDir dir;
  const fs::path file = dir.path() / "state" / "kiosk-page.json";
  // Remembering creates the missing state folder. Recall returns the page only when the stored
  // File equals the file asked about.
  EXPECT_EQ(app::RecalledKioskPage(file, "/v/a.QOVC"), "") << "nothing remembered yet";
  ASSERT_TRUE(app::RememberKioskPage(file, "/v/a.QOVC", kPage));
  EXPECT_EQ(app::RecalledKioskPage(file, "/v/a.QOVC"), kPage);
  EXPECT_EQ(app::RecalledKioskPage(file, "/v/b.QOVC"), "");
  // Empty or broken JSON, a value that is not an object, and members of the wrong type all read as
  // nothing remembered, never as an error.
  for (const char* damaged : {"", "{", "[1]", R"({"File": 3, "Page": "x"})", R"({"File": "/v/a.QOVC", "Page": 1})"}) {
    store_test::WriteFile(file, damaged);
    EXPECT_EQ(app::RecalledKioskPage(file, "/v/a.QOVC"), "") << damaged;
  }
}

class KioskCommandLine : public testing::Test {
 protected:
  // Each test gets a fresh folder holding a view code file, a project file, and a password file
  // with mode 0600 holding "pw" and a newline.
  void SetUp() override {
    std::ofstream(dir_.path() / "v.QOVC") << "x";
    std::ofstream(dir_.path() / "p.QOVE") << "x";
    view_ = (dir_.path() / "v.QOVC").string();
    password_ = Secret(dir_.path() / "pw", "pw\n", 0600).string();
  }
  store_test::ScopedTempDir dir_;
  std::string view_;
  std::string password_;
};

TEST_F(KioskCommandLine, DisplayTakesItsOptionsAndRunsOnItsOwn) {
  // --port appears twice. The one before --remote sets the browser port and the one after it sets
  // the remote port, as the checks below expect.
  auto parsed =
      app::ParseCommandLine({"--port", "8080", "--display", view_, "--password-file", password_, "--fullscreen",
                             "--play", "random", "--interval", "7", "--remote", "--port", "9000", "--host", "0.0.0.0"});
  ASSERT_TRUE(parsed) << parsed.error().text;
  ASSERT_TRUE(parsed->file && parsed->file->Kiosk);
  const app::KioskStart& k = *parsed->file->Kiosk;
  EXPECT_EQ(parsed->file->Kind, "viewcode");
  EXPECT_TRUE(parsed->new_window) << "never handed to another window";
  EXPECT_EQ(parsed->browser.port, 8080) << "--port before --remote is browser mode's";
  EXPECT_EQ(
      std::tie(k.Password, k.HasPassword, k.Fullscreen, k.Play, k.Interval, k.Remote, k.RemoteHost, k.RemotePort),
      std::make_tuple(std::string("pw"), true, true, std::string("random"), 7, true, std::string("0.0.0.0"), 9000));

  // --display on its own leaves the password, remote access and fullscreen all off.
  auto bare = app::ParseCommandLine({"--display", view_});
  ASSERT_TRUE(bare && bare->file->Kiosk);
  EXPECT_FALSE(bare->file->Kiosk->HasPassword || bare->file->Kiosk->Remote || bare->file->Kiosk->Fullscreen);
  auto plain = app::ParseCommandLine({view_});
  ASSERT_TRUE(plain);
  EXPECT_FALSE(plain->file->Kiosk) << "a file without --display opens as before";
}

TEST_F(KioskCommandLine, BadOptionsNameTheProblem) {
  ::chmod(password_.c_str(), 0644);
  const std::string project = (dir_.path() / "p.QOVE").string();
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--fullscreen"}, "--fullscreen needs --display FILE.QOVC"},
      {{"--remote", "--port", "9000"}, "--remote needs --display FILE.QOVC"},
      {{"--display", project}, "--display needs a view code file (.QOVC), got " + project},
      {{"--display", view_, view_}, "only one file can be opened at a time"},
      {{"--display"}, "--display needs a view code file (.QOVC)"},
      {{"--display", view_, "--play", "sometimes"}, "--play needs loop or random, got sometimes"},
      {{"--display", view_, "--interval", "0"}, "--interval needs a number from 1 to 99, got 0"},
      {{"--display", view_, "--remote", "--port", "70000"}, "--port needs a number from 1 to 65535, got 70000"},
      {{"--display", view_, "--password-file", password_},
       "password file " + password_ + ": others may read or change it; allow only its owner (chmod 600)"},
  };
  // Each case must fail with exactly this text. The first two show that kiosk options are refused
  // without --display. The accepted ranges are 1 to 99 for --interval and 1 to 65535 for --port.
  for (const auto& c : cases) {
    auto parsed = app::ParseCommandLine(c.args);
    ASSERT_FALSE(parsed) << c.error;
    EXPECT_EQ(parsed.error().text, c.error);
  }
}

TEST(KioskApp, ResumesTheRememberedPageAndRemembersOnlyPageIds) {
  store_test::ScopedTempDir dir;
  testing_support::ScopedEnv env;
  // XDG_STATE_HOME points into the temporary folder, so the remembered page lands there and the
  // folder check below means something.
  env.Set("XDG_STATE_HOME", dir.path().c_str());
  testing_support::FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  auto call = [&](const char* name, nlohmann::json args) {
    auto answer = app::OperationCatalogue::Instance().Call(app, name, args);
    EXPECT_TRUE(answer) << name;
    return answer ? *answer : nlohmann::json();
  };
  EXPECT_EQ(call("RememberKioskPage", {kPage}), "") << "an ordinary start remembers nothing";
  EXPECT_FALSE(fs::exists(dir.path() / "dalvero"));

  // Launching a view code file with Kiosk set turns remembering on. Nothing is stored yet, so
  // TakeLaunchFile reports an empty page.
  app.HandLaunchFile({.Path = "/v/a.QOVC", .Kind = app::kLaunchFileViewCode, .Kiosk = app::KioskStart{}});
  EXPECT_EQ(call("TakeLaunchFile", nlohmann::json::array())["Kiosk"]["Page"], "");
  EXPECT_EQ(call("RememberKioskPage", {"../x"}), "Error:not a page id");
  EXPECT_EQ(call("RememberKioskPage", {kPage}), "");

  // The program started again for the same file comes back to that page.
  app::App again;
  again.startup(&shell);
  again.HandLaunchFile({.Path = "/v/a.QOVC", .Kind = app::kLaunchFileViewCode, .Kiosk = app::KioskStart{}});
  // The second App reads back the page that the first one stored for the same path.
  EXPECT_EQ(again.TakeLaunchFile().Kiosk->Page, kPage);
}

TEST(KioskApp, TheRemoteServiceProbesFromTheGivenPort) {
  testing_support::FakeShellRuntime shell;
  app::App app;
  app.startup(&shell);
  app::KioskStart kiosk;
  kiosk.RemotePort = 50720;
  app.HandLaunchFile({.Path = "/v/a.QOVC", .Kind = app::kLaunchFileViewCode, .Kiosk = kiosk});
  // The answer is a fixed prefix, a colon and the chosen port. The test only requires that the
  // port is not below the one given.
  auto started = app.StartRemoteWeb("127.0.0.1");
  ASSERT_TRUE(started && started->starts_with("启动成功:")) << (started ? *started : started.error().text);
  EXPECT_GE(std::stoi(started->substr(started->find(':') + 1)), 50720);
  EXPECT_EQ(app.StopRemoteWeb().value(), "停止成功");
}

}  // namespace
