/*
 * Tests how the remote session token survives restarts in kiosk mode. OpenKioskTokenSeal binds a
 * token file to a view file path and a password. RememberKioskToken writes a record that never
 * holds the token verbatim, and RecalledKioskToken returns the token only for the same path and
 * password and an unaltered record. The App tests export a real view code file, then open it in
 * fresh App instances to see when the token is kept and when a new one is made.
 */
#include "app/kiosk_token.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "fake_shell_runtime.h"
#include "scoped_env.h"
#include "store_test_support.h"

namespace {

namespace fs = std::filesystem;
// Any fixed token will do; the checks below look for it verbatim in the stored file.
constexpr const char* kToken = "4142434445464748494a4b4c4d4e4f50";

TEST(KioskToken, IsRecalledOnlyUnderTheSameViewAndPasswordAndNeverInTheClear) {
  store_test::ScopedTempDir dir;
  const fs::path file = dir.path() / "state" / "kiosk-token.json";
  auto seal = app::OpenKioskTokenSeal(file, "/v/a.QOVC", "pw");
  ASSERT_TRUE(seal) << seal.error().text;
  EXPECT_EQ(app::RecalledKioskToken(*seal), "") << "nothing kept yet";
  // Remembering creates the missing state folder. The record is then read back raw to show the
  // token is not in it as plain text.
  ASSERT_TRUE(app::RememberKioskToken(*seal, kToken));
  const std::string kept = store_test::ReadFile(file);
  EXPECT_EQ(kept.find(kToken), std::string::npos);

  auto reopened = app::OpenKioskTokenSeal(file, "/v/a.QOVC", "pw");
  ASSERT_TRUE(reopened);
  EXPECT_EQ(app::RecalledKioskToken(*reopened), kToken);
  // A seal opened with another password or another view path cannot read the record, so recall
  // answers empty.
  EXPECT_EQ(app::RecalledKioskToken(*app::OpenKioskTokenSeal(file, "/v/a.QOVC", "other")), "");
  EXPECT_EQ(app::RecalledKioskToken(*app::OpenKioskTokenSeal(file, "/v/b.QOVC", "pw")), "");

  // A record moved to another view, or with a changed byte, reads as none.
  auto record = nlohmann::json::parse(kept);
  // Rewrites one member of the stored record and recalls through the original seal, so a refusal
  // can only come from the changed member.
  auto changed = [&](const char* member, std::string value) {
    auto copy = record;
    copy[member] = std::move(value);
    store_test::WriteFile(file, copy.dump());
    return app::RecalledKioskToken(*reopened);
  };
  EXPECT_EQ(changed("File", "/v/b.QOVC"), "");
  std::string token = record["Token"];
  // Flipping one character of Token, or clearing Check, must make the record unreadable rather
  // than yield some other token.
  token[4] = token[4] == 'A' ? 'B' : 'A';
  EXPECT_EQ(changed("Token", token), "");
  EXPECT_EQ(changed("Check", ""), "");
  for (const char* damaged : {"", "{", "[1]", R"({"File": 3})"}) {
    store_test::WriteFile(file, damaged);
    EXPECT_EQ(app::RecalledKioskToken(*reopened), "") << damaged;
  }
}

class KioskTokenApp : public testing::Test {
 protected:
  void SetUp() override {
    env_.Set("XDG_STATE_HOME", (dir_.path() / "state").c_str());
    view_ = (dir_.path() / "v.QOVC").string();
    app::App maker;
    maker.startup(&shell_);
    // The maker App writes the view code file once with password pw, and the exact answer text
    // confirms the export.
    ASSERT_EQ(maker.ReqestExportViewCode(view_, R"({"views":[]})", R"({"author":"Ann"})", "pw"), "导出完成");
  }

  // A new run of the program showing `path` (unattended when `kiosk`), as
  // the page opens it: the file, then a full renewal of the credentials.
  std::unique_ptr<app::App> Run(const std::string& path, bool kiosk = true) {
    auto app = std::make_unique<app::App>();
    app->startup(&shell_);
    if (kiosk) app->HandLaunchFile({.Path = view_, .Kind = app::kLaunchFileViewCode, .Kiosk = app::KioskStart{}});
    EXPECT_TRUE(app->ReqestImportViewCode(path, "pw").has_value());
    // The session is renewed after the import, and in kiosk mode the remembered token is expected
    // to survive that renewal.
    app->ReqestResetRemoteSession();
    return app;
  }

  store_test::ScopedTempDir dir_;
  testing_support::ScopedEnv env_;
  testing_support::FakeShellRuntime shell_;
  std::string view_;
};

TEST_F(KioskTokenApp, ARestartKeepsTheTokenUntilItIsRenewedOnPurpose) {
  std::string first = Run(view_)->RequestGetRemoteToken().value();
  auto second = Run(view_);
  EXPECT_EQ(second->RequestGetRemoteToken(), first);
  // The second run's session accepts the token issued by the first run.
  EXPECT_TRUE(second->rs()->CheckToken(first));

  // Only ReqestResetRemoteSessionToken changes the kept token. The next run then gets the renewed
  // token, and the old one is no longer accepted.
  std::string renewed = second->ReqestResetRemoteSessionToken().value();
  EXPECT_NE(renewed, first);
  second.reset();
  auto third = Run(view_);
  EXPECT_EQ(third->RequestGetRemoteToken(), renewed);
  EXPECT_FALSE(third->rs()->CheckToken(first));
}

TEST_F(KioskTokenApp, OrdinaryRunsAndOtherFilesGetFreshTokens) {
  std::string kiosk = Run(view_)->RequestGetRemoteToken().value();
  // A run without Kiosk gets a token of its own.
  EXPECT_NE(Run(view_, /*kiosk=*/false)->RequestGetRemoteToken(), kiosk);
  // The unattended program shown another file by hand: that one's token is its own.
  const std::string other = (dir_.path() / "w.QOVC").string();
  fs::copy_file(view_, other);
  EXPECT_NE(Run(other)->RequestGetRemoteToken(), kiosk);
  // Showing another file does not overwrite the token kept for view_.
  EXPECT_EQ(Run(view_)->RequestGetRemoteToken(), kiosk);
}

}  // namespace
